# Writes lang.gen.h and lang.gen.cpp: each language file as a constant byte array, and the list of
# (code, bytes, size) in the given order. Run as
#   cmake -DLANG_DIR=<folder> -DOUT_DIR=<folder> -DCODES=en,es,... -P embed_lang.cmake

foreach(var LANG_DIR OUT_DIR CODES)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "embed_lang.cmake needs -D${var}=...")
    endif()
endforeach()
string(REPLACE "," ";" codes "${CODES}")
list(LENGTH codes count)

set(header [=[// Generated from assets/lang by cmake/embed_lang.cmake; do not edit.
#pragma once

namespace ormel::gen {

struct EmbeddedLanguageFile {
    const char* code;
    const unsigned char* bytes;
    unsigned long long size;
};

]=])
string(APPEND header "inline constexpr unsigned kLanguageFileCount = ${count};\n")
string(APPEND header "extern const EmbeddedLanguageFile kLanguageFiles[kLanguageFileCount];\n\n")
string(APPEND header "} // namespace ormel::gen\n")

set(source "// Generated from assets/lang by cmake/embed_lang.cmake; do not edit.\n")
string(APPEND source "#include \"lang.gen.h\"\n\nnamespace ormel::gen {\n\nnamespace {\n\n")
set(table "")
set(total 0)
foreach(code IN LISTS codes)
    set(file ${LANG_DIR}/${code}.txt)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "missing language file ${file}")
    endif()
    file(SIZE ${file} size)
    if(size EQUAL 0)
        message(FATAL_ERROR "empty language file ${file}")
    endif()
    math(EXPR total "${total} + ${size}")
    file(READ ${file} hex HEX)
    # 16 bytes a line, each as 0xNN.
    string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])"
           "\\1\n" hex "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
    string(REGEX REPLACE "\n$" "" hex "${hex}")
    string(REPLACE "\n" "\n    " hex "${hex}")
    string(MAKE_C_IDENTIFIER "k_${code}" ident)
    string(APPEND source "// ${code}.txt, ${size} bytes\nconst unsigned char ${ident}[] = {\n    ${hex}\n};\n\n")
    string(APPEND table "    {\"${code}\", ${ident}, ${size}},\n")
endforeach()
string(APPEND source "} // namespace\n\n")
string(APPEND source "// ${total} bytes in all.\n")
string(APPEND source "constinit const EmbeddedLanguageFile kLanguageFiles[kLanguageFileCount] = {\n${table}};\n\n")
string(APPEND source "} // namespace ormel::gen\n")

file(WRITE ${OUT_DIR}/lang.gen.h "${header}")
file(WRITE ${OUT_DIR}/lang.gen.cpp "${source}")
