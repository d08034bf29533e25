// ormel_moviegen: builds the framework's two movies and the source that embeds them.
//
//   ormel_moviegen <source-dir> <out-dir>
//       writes menu.gfx, speech.gfx, movies.gen.h and movies.gen.cpp
//   ormel_moviegen --standalone <source-dir> <program> <out-file>
//       builds one program as a standard movie ("FWS"); for test harnesses, never embedded

#include "embed_writer.h"
#include "movie_builder.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool write_binary(const std::string& path, const moviegen::Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    f.close();
    return static_cast<bool>(f);
}

int fail(const std::string& message) {
    std::fprintf(stderr, "ormel_moviegen: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    using namespace moviegen;
    std::string error;
    if (argc == 5 && std::string(argv[1]) == "--standalone") {
        BuiltMovie movie;
        if (!build_movie(argv[2], argv[3], "FWS", movie, error))
            return fail(error);
        if (!write_binary(argv[4], movie.bytes))
            return fail(std::string("cannot write ") + argv[4]);
        return 0;
    }
    if (argc != 3)
        return fail("usage: ormel_moviegen <source-dir> <out-dir> | --standalone <source-dir> <program> <out-file>");

    const std::string repo = argv[1];
    const std::string out = argv[2];
    BuiltMovie menu, speech;
    if (!build_movie(repo, repo + "/assets/movies/menu.asm", "GFX", menu, error))
        return fail(error);
    if (!build_movie(repo, repo + "/assets/movies/speech.asm", "GFX", speech, error))
        return fail(error);
    if (!write_binary(out + "/menu.gfx", menu.bytes) || !write_binary(out + "/speech.gfx", speech.bytes))
        return fail("cannot write the movies to " + out);
    if (!write_embedding(out, menu, speech, error))
        return fail(error);
    return 0;
}
