# Writes <NAME>.gen.h and <NAME>.gen.cpp: one file as a constant byte array with its size.
# Run as
#   cmake -DINPUT=<file> -DOUT_DIR=<folder> -DNAME=<base name> -DSYMBOL=<C++ name> -P embed_file.cmake

foreach(var INPUT OUT_DIR NAME SYMBOL)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "embed_file.cmake needs -D${var}=...")
    endif()
endforeach()
if(NOT EXISTS ${INPUT})
    message(FATAL_ERROR "missing ${INPUT}")
endif()
file(SIZE ${INPUT} size)
if(size EQUAL 0)
    message(FATAL_ERROR "empty ${INPUT}")
endif()
get_filename_component(source_name ${INPUT} NAME)

file(READ ${INPUT} hex HEX)
# 16 bytes a line, each as 0xNN.
string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])"
       "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
string(REGEX REPLACE "\n$" "" hex "${hex}")
string(REPLACE "\n" "\n    " hex "${hex}")

set(header "// Generated from ${source_name} by cmake/embed_file.cmake; do not edit.
#pragma once

namespace ormel::gen {

extern const unsigned char ${SYMBOL}[];
extern const unsigned long long ${SYMBOL}Size;

} // namespace ormel::gen
")
set(source "// Generated from ${source_name} by cmake/embed_file.cmake; do not edit.
#include \"${NAME}.gen.h\"

namespace ormel::gen {

// ${size} bytes.
constinit const unsigned char ${SYMBOL}[] = {
    ${hex}
};
constinit const unsigned long long ${SYMBOL}Size = ${size};

} // namespace ormel::gen
")

file(WRITE ${OUT_DIR}/${NAME}.gen.h "${header}")
file(WRITE ${OUT_DIR}/${NAME}.gen.cpp "${source}")
