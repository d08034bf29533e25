# The framework's two movies, generated from assets/movies and assets/fonts (and the language files'
# characters) on every build that changed one of them.
#
#   ormel_generate_movies(OUT_CPP_VAR OUT_DIR_VAR)
#
# sets OUT_CPP_VAR to the generated movies.gen.cpp (add it to the library's sources) and OUT_DIR_VAR
# to the folder holding it, movies.gen.h, menu.gfx and speech.gfx (add it to the include path).
# Targets that compile the generated source from another directory add_dependencies(... ormel_movies).
# The native build runs the ormel_moviegen target; a Windows build runs the native generator named
# by the cache variable ORMEL_MOVIEGEN_EXE.
# The native build must also add_subdirectory(tools/moviegen).

set(ORMEL_MOVIEGEN_EXE "" CACHE FILEPATH "ormel_moviegen built by the native build (Windows builds only)")

set(ORMEL_MOVIES_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

function(ormel_generate_movies out_cpp_var out_dir_var)
    get_filename_component(root ${ORMEL_MOVIES_SOURCE_ROOT} ABSOLUTE)
    set(gen_dir ${CMAKE_BINARY_DIR}/gen)
    set(outputs
        ${gen_dir}/movies.gen.cpp
        ${gen_dir}/movies.gen.h
        ${gen_dir}/menu.gfx
        ${gen_dir}/speech.gfx)

    if(NOT TARGET ormel_movies)
        if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
            if(NOT ORMEL_MOVIEGEN_EXE)
                message(FATAL_ERROR "ORMEL_MOVIEGEN_EXE must name the native build's ormel_moviegen")
            endif()
            set(generator ${ORMEL_MOVIEGEN_EXE})
            set(generator_dep ${ORMEL_MOVIEGEN_EXE})
        else()
            # The target may be defined after this call (add_subdirectory(tools/moviegen)).
            set(generator $<TARGET_FILE:ormel_moviegen>)
            set(generator_dep ormel_moviegen)
        endif()

        file(GLOB_RECURSE inputs CONFIGURE_DEPENDS
            ${root}/assets/movies/*
            ${root}/assets/fonts/*
            ${root}/assets/lang/*)
        file(MAKE_DIRECTORY ${gen_dir})
        add_custom_command(
            OUTPUT ${outputs}
            COMMAND ${generator} ${root} ${gen_dir}
            DEPENDS ${generator_dep} ${inputs}
            COMMENT "Building the framework movies"
            VERBATIM)
        add_custom_target(ormel_movies ALL DEPENDS ${outputs})
        set_source_files_properties(${outputs} DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTIES GENERATED TRUE)
    endif()

    set(${out_cpp_var} ${gen_dir}/movies.gen.cpp PARENT_SCOPE)
    set(${out_dir_var} ${gen_dir} PARENT_SCOPE)
endfunction()

# The fonts' licence asks for its notice beside every copy; the DLL carries the fonts in its
# movies, so the notice goes next to it:
#
#   ormel_place_fonts_notice(DIR)
#
# copies assets/fonts/NOTICE.txt to DIR/ormel_vellmark-fonts-licence.txt on every build that
# changed it, and adds a test that the copy is current.
function(ormel_place_fonts_notice dir)
    get_filename_component(notice ${ORMEL_MOVIES_SOURCE_ROOT}/assets/fonts/NOTICE.txt ABSOLUTE)
    set(placed ${dir}/ormel_vellmark-fonts-licence.txt)
    add_custom_command(
        OUTPUT ${placed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${CMAKE_COMMAND} -E copy ${notice} ${placed}
        DEPENDS ${notice}
        COMMENT "Placing the fonts' licence notice beside the DLL"
        VERBATIM)
    add_custom_target(ormel_fonts_notice ALL DEPENDS ${placed})
    add_test(NAME FontsNotice.BesideTheDll COMMAND ${CMAKE_COMMAND} -E compare_files ${notice} ${placed})
endfunction()
