# Windows cross build: the freestanding DLL, its shape check, and the Windows
# stand-in host whose scenarios run under Wine.
enable_testing()
# Nothing links Windows libraries implicitly: the DLL must stay without imports.
set(CMAKE_C_STANDARD_LIBRARIES "")
set(CMAKE_CXX_STANDARD_LIBRARIES "")

add_library(ormel_vellmark SHARED ${ORMEL_LIBRARY_SOURCES} ${ORMEL_LIBRARY_ASM}
  ${CMAKE_SOURCE_DIR}/ormel-rt/win_forwarders.S ${ORMEL_GENERATED_SOURCES}
  ${CMAKE_SOURCE_DIR}/ormel-rt/exports.def)
target_include_directories(ormel_vellmark PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/gen)
target_compile_definitions(ormel_vellmark PRIVATE ORMEL_FREESTANDING_DLL=1)
# Each function and datum in a section of its own, so that the linker drops what nothing
# reaches from the exports (--gc-sections).
target_compile_options(ormel_vellmark PRIVATE ${ORMEL_FREESTANDING_FLAGS}
  $<$<COMPILE_LANGUAGE:CXX>:-ffreestanding -fno-asynchronous-unwind-tables -fno-unwind-tables
  -fno-stack-protector -mno-stack-arg-probe -O2 -ffunction-sections -fdata-sections>)
target_link_options(ormel_vellmark PRIVATE -nostdlib -nostartfiles -Wl,-e,0 -Wl,--no-insert-timestamp
  -Wl,--dynamicbase -Wl,--enable-reloc-section -Wl,--gc-sections -static)
target_link_libraries(ormel_vellmark PRIVATE -Wl,--start-group stdc++ gcc -Wl,--end-group)
set_target_properties(ormel_vellmark PROPERTIES PREFIX "" OUTPUT_NAME "ormel_vellmark"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/mods LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/mods)

ormel_place_fonts_notice(${CMAKE_BINARY_DIR}/mods)

# The same DLL asking Windows for every key code in every focused frame, as the library
# did before it kept the set of keys its readers look at: only the before-and-after
# benchmark (./dev winbench) builds it.
add_library(ormel_vellmark_every_key SHARED EXCLUDE_FROM_ALL ${ORMEL_LIBRARY_SOURCES} ${ORMEL_LIBRARY_ASM}
  ${CMAKE_SOURCE_DIR}/ormel-rt/win_forwarders.S ${ORMEL_GENERATED_SOURCES}
  ${CMAKE_SOURCE_DIR}/ormel-rt/exports.def)
get_target_property(ormel_dll_options ormel_vellmark COMPILE_OPTIONS)
get_target_property(ormel_dll_link_options ormel_vellmark LINK_OPTIONS)
target_include_directories(ormel_vellmark_every_key PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/gen)
target_compile_definitions(ormel_vellmark_every_key PRIVATE ORMEL_FREESTANDING_DLL=1 ORMEL_FULL_KEY_SNAPSHOT=1)
target_compile_options(ormel_vellmark_every_key PRIVATE ${ormel_dll_options})
target_link_options(ormel_vellmark_every_key PRIVATE ${ormel_dll_link_options})
target_link_libraries(ormel_vellmark_every_key PRIVATE -Wl,--start-group stdc++ gcc -Wl,--end-group)
set_target_properties(ormel_vellmark_every_key PROPERTIES PREFIX "" OUTPUT_NAME "ormel_vellmark"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-every-key LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-every-key
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-every-key)

# The DLL's binary shape is checked on every build; a broken shape fails it. The check
# reads the symbol table (the constructor list's markers, test seams); the host never
# does, so the shipped DLL goes without it.
add_custom_command(TARGET ormel_vellmark POST_BUILD
  COMMAND ${CMAKE_SOURCE_DIR}/tools/check_dll_shape.sh $<TARGET_FILE:ormel_vellmark>
          ${CMAKE_BINARY_DIR}/CMakeFiles/ormel_vellmark.dir
  COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE:ormel_vellmark>
  VERBATIM)

# The Windows stand-in host (an ordinary program with a C runtime), with the pieces both
# stand-in hosts share (standin/host/, but not the native host itself).
set(ORMEL_HOST_SHARED_SOURCES ${CMAKE_SOURCE_DIR}/standin/host/host_options.cpp
  ${CMAKE_SOURCE_DIR}/standin/host/debug_capture.cpp ${CMAKE_SOURCE_DIR}/standin/host/game_folder.cpp
  ${CMAKE_SOURCE_DIR}/standin/host/register_probe.S ${CMAKE_SOURCE_DIR}/standin/host/register_probe.cpp
  ${CMAKE_SOURCE_DIR}/standin/host/play_world.cpp ${CMAKE_SOURCE_DIR}/standin/host/player_view.cpp
  ${CMAKE_SOURCE_DIR}/standin/host/play_options.cpp ${CMAKE_SOURCE_DIR}/standin/host/play_session.cpp)
# The play command reads key and pad-button names with the library's own readers.
set(ORMEL_HOST_LIBRARY_PIECES ${CMAKE_SOURCE_DIR}/ormel-rt/keys/keys.cpp ${CMAKE_SOURCE_DIR}/ormel-rt/pad/pad_chord.cpp
  ${CMAKE_SOURCE_DIR}/ormel-rt/text/text.cpp ${CMAKE_SOURCE_DIR}/ormel-rt/text/format.cpp
  ${CMAKE_SOURCE_DIR}/ormel-rt/text/utf8.cpp)
ormel_glob(ORMEL_WIN_HOST_SOURCES standin/host/win/*.cpp standin/host/win/demo/*.cpp tests/wine/scenarios/*.cpp
  standin/system_modules/gameinput.cpp)
ormel_glob(ORMEL_WIN_GAME_SOURCES RECURSE standin/game/*.cpp)
list(APPEND ORMEL_WIN_HOST_SOURCES ${ORMEL_WIN_GAME_SOURCES})
list(APPEND ORMEL_WIN_HOST_SOURCES ${ORMEL_HOST_SHARED_SOURCES})
add_executable(ormel_host ${ORMEL_WIN_HOST_SOURCES} ${ORMEL_HOST_LIBRARY_PIECES})
target_include_directories(ormel_host PRIVATE ${CMAKE_SOURCE_DIR})
target_link_options(ormel_host PRIVATE -static -municode)
add_dependencies(ormel_host ormel_vellmark)

# The library test program: the library's own sources built into the Windows
# stand-in host, so its internals run against kernel32 and the stand-in game
# under Wine (the scenarios in tests/wine/lib_scenarios/).
ormel_glob(ORMEL_WIN_LIB_SCENARIOS tests/wine/lib_scenarios/*.cpp)
add_executable(ormel_wintests ${ORMEL_WIN_HOST_SOURCES} ${ORMEL_WIN_LIB_SCENARIOS}
  ${CMAKE_SOURCE_DIR}/standin/host/win/inproc/inproc_link.cpp
  ${CMAKE_SOURCE_DIR}/standin/host/win/inproc/demo_session_win.cpp ${CMAKE_SOURCE_DIR}/standin/demo/demo_session.cpp
  ${CMAKE_SOURCE_DIR}/standin/demo/demo_phone_draw.cpp
  ${CMAKE_SOURCE_DIR}/standin/demo/demo_mod_state.cpp ${CMAKE_SOURCE_DIR}/standin/demo/demo_money.cpp ${CMAKE_SOURCE_DIR}/standin/demo/demo_phone_surface.cpp
  ${CMAKE_SOURCE_DIR}/standin/demo/demo_speech.cpp
  ${CMAKE_SOURCE_DIR}/standin/demo/demo_pad_menu.cpp
  ${ORMEL_LIBRARY_SOURCES} ${ORMEL_LIBRARY_ASM} ${ORMEL_GENERATED_SOURCES})
target_include_directories(ormel_wintests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/gen)
target_link_options(ormel_wintests PRIVATE -static -municode)

# The stand-in surface host is a Linux program even here: the phone scenarios start it
# beside the Windows process, each side mapping the same file.
set(ORMEL_SURFACE_HOST ${CMAKE_BINARY_DIR}/ormel_surface_host)
add_custom_command(OUTPUT ${ORMEL_SURFACE_HOST}
  COMMAND c++ -std=gnu++20 -O1 -Wall -Wextra -Werror -I${CMAKE_SOURCE_DIR}
          ${CMAKE_SOURCE_DIR}/standin/surface-host/surface_host.cpp -o ${ORMEL_SURFACE_HOST}
  DEPENDS ${CMAKE_SOURCE_DIR}/standin/surface-host/surface_host.cpp ${CMAKE_SOURCE_DIR}/surface-protocol/region.h
          ${CMAKE_SOURCE_DIR}/surface-protocol/ring.h
  VERBATIM)
add_custom_target(ormel_surface_host_native ALL DEPENDS ${ORMEL_SURFACE_HOST})
add_dependencies(ormel_wintests ormel_surface_host_native)
target_compile_definitions(ormel_wintests PRIVATE ORMEL_SURFACE_HOST="${ORMEL_SURFACE_HOST}")

add_subdirectory(tests/wine)
