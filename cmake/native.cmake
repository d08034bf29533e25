# Native Linux build: the library as a static archive for tests, the stand-ins,
# GoogleTest suites and benchmarks.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
include(GoogleTest)
enable_testing()

add_library(ormel_lib STATIC ${ORMEL_LIBRARY_SOURCES} ${ORMEL_LIBRARY_ASM} ${ORMEL_GENERATED_SOURCES})
target_include_directories(ormel_lib PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/gen)
target_compile_options(ormel_lib PRIVATE ${ORMEL_WARNINGS} ${ORMEL_FREESTANDING_FLAGS})
set_target_properties(ormel_lib PROPERTIES POSITION_INDEPENDENT_CODE ON)

file(GLOB_RECURSE ORMEL_STANDIN_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/standin/host/*.cpp ${CMAKE_SOURCE_DIR}/standin/system_modules/*.cpp
  ${CMAKE_SOURCE_DIR}/standin/game/*.cpp ${CMAKE_SOURCE_DIR}/standin/game/*.S
  ${CMAKE_SOURCE_DIR}/standin/host/*.S)
list(FILTER ORMEL_STANDIN_SOURCES EXCLUDE REGEX "/win/")
add_library(ormel_standin STATIC ${ORMEL_STANDIN_SOURCES})
target_include_directories(ormel_standin PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(ormel_standin PRIVATE ${ORMEL_WARNINGS})
target_link_libraries(ormel_standin PUBLIC ormel_lib Threads::Threads)
set_target_properties(ormel_standin PROPERTIES POSITION_INDEPENDENT_CODE ON)

file(GLOB_RECURSE ORMEL_UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
add_executable(ormel_tests ${ORMEL_UNIT_TESTS})
target_compile_options(ormel_tests PRIVATE ${ORMEL_WARNINGS})
target_link_libraries(ormel_tests PRIVATE ormel_standin GTest::gtest GTest::gtest_main)
gtest_discover_tests(ormel_tests DISCOVERY_TIMEOUT 60)

# The demo: the library in the native stand-in host.
add_executable(ormel_demo ${CMAKE_SOURCE_DIR}/standin/demo/native_demo.cpp ${CMAKE_SOURCE_DIR}/standin/demo/demo_session.cpp)
target_compile_options(ormel_demo PRIVATE ${ORMEL_WARNINGS})
target_link_libraries(ormel_demo PRIVATE ormel_standin)

find_package(benchmark QUIET)
file(GLOB ORMEL_BENCHMARKS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/bench/*.cpp)
if(benchmark_FOUND AND ORMEL_BENCHMARKS)
  add_executable(ormel_bench ${ORMEL_BENCHMARKS})
  target_compile_options(ormel_bench PRIVATE ${ORMEL_WARNINGS})
  target_link_libraries(ormel_bench PRIVATE ormel_standin benchmark::benchmark)
endif()

foreach(extra tools/moviegen tests/movies)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${extra}/CMakeLists.txt)
    add_subdirectory(${extra})
  endif()
endforeach()
if(EXISTS ${CMAKE_SOURCE_DIR}/tests/toml/CMakeLists.txt)
  add_subdirectory(tests/toml)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/tests/bus/CMakeLists.txt)
  add_subdirectory(tests/bus)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/tests/reload/CMakeLists.txt)
  add_subdirectory(tests/reload)
endif()
