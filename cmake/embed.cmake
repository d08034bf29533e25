# Assets built into the library as constant data.
#
# The phone page: assets/phone/ostrel_os.html becomes ${CMAKE_BINARY_DIR}/gen/phone_page.gen.cpp
# and phone_page.gen.h (the bytes as they stand, regenerated whenever the page changes), also
# appended to ORMEL_GENERATED_SOURCES.
#
# The language files: assets/lang/<code>.txt for each code below, in the order of the language
# table (English first), become ${CMAKE_BINARY_DIR}/gen/lang.gen.cpp and lang.gen.h. The .cpp
# holds only constant arrays (no code runs at load), is regenerated whenever a language file or
# the generator changes, and is appended to ORMEL_GENERATED_SOURCES; both builds compile it.

set(ORMEL_LANGUAGE_FILE_CODES
    en es pt-BR fr de it ru pl tr uk nl cs sv da nb fi ro hu el id vi)

function(ormel_embed_language_files)
    set(lang_dir ${CMAKE_SOURCE_DIR}/assets/lang)
    set(gen_dir ${CMAKE_BINARY_DIR}/gen)
    set(script ${CMAKE_SOURCE_DIR}/cmake/embed_lang.cmake)

    set(inputs "")
    foreach(code IN LISTS ORMEL_LANGUAGE_FILE_CODES)
        list(APPEND inputs ${lang_dir}/${code}.txt)
    endforeach()
    # A file in the folder that the list does not name would silently stay out of the library.
    file(GLOB present CONFIGURE_DEPENDS ${lang_dir}/*.txt)
    foreach(file IN LISTS present)
        if(NOT file IN_LIST inputs)
            message(FATAL_ERROR "${file} is not one of the embedded language files")
        endif()
    endforeach()

    string(REPLACE ";" "," codes_arg "${ORMEL_LANGUAGE_FILE_CODES}")
    file(MAKE_DIRECTORY ${gen_dir})
    add_custom_command(
        OUTPUT ${gen_dir}/lang.gen.cpp ${gen_dir}/lang.gen.h
        COMMAND ${CMAKE_COMMAND} -DLANG_DIR=${lang_dir} -DOUT_DIR=${gen_dir} -DCODES=${codes_arg}
                -P ${script}
        DEPENDS ${inputs} ${script}
        COMMENT "Embedding the language files"
        VERBATIM)
    set_source_files_properties(${gen_dir}/lang.gen.cpp ${gen_dir}/lang.gen.h
        DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTIES GENERATED TRUE)
endfunction()

ormel_embed_language_files()
list(APPEND ORMEL_GENERATED_SOURCES ${CMAKE_BINARY_DIR}/gen/lang.gen.cpp)

function(ormel_embed_phone_page)
    set(page ${CMAKE_SOURCE_DIR}/assets/phone/ostrel_os.html)
    set(gen_dir ${CMAKE_BINARY_DIR}/gen)
    set(script ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake)
    file(MAKE_DIRECTORY ${gen_dir})
    add_custom_command(
        OUTPUT ${gen_dir}/phone_page.gen.cpp ${gen_dir}/phone_page.gen.h
        COMMAND ${CMAKE_COMMAND} -DINPUT=${page} -DOUT_DIR=${gen_dir} -DNAME=phone_page -DSYMBOL=kPhonePage
                -P ${script}
        DEPENDS ${page} ${script}
        COMMENT "Embedding the phone page"
        VERBATIM)
    set_source_files_properties(${gen_dir}/phone_page.gen.cpp ${gen_dir}/phone_page.gen.h
        DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTIES GENERATED TRUE)
endfunction()

ormel_embed_phone_page()
list(APPEND ORMEL_GENERATED_SOURCES ${CMAKE_BINARY_DIR}/gen/phone_page.gen.cpp)
