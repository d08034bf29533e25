# Native Linux build: the library as a static archive for tests, the stand-ins,
# GoogleTest suites and benchmarks.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
include(GoogleTest)
enable_testing()

add_library(ormel_lib STATIC ${ORMEL_LIBRARY_SOURCES} ${ORMEL_LIBRARY_ASM} ${ORMEL_GENERATED_SOURCES})
target_include_directories(ormel_lib PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/gen)
target_compile_options(ormel_lib PRIVATE ${ORMEL_FREESTANDING_FLAGS})
set_target_properties(ormel_lib PROPERTIES POSITION_INDEPENDENT_CODE ON)

ormel_glob(ORMEL_STANDIN_SOURCES RECURSE standin/host/*.cpp standin/system_modules/*.cpp standin/game/*.cpp
  standin/host/*.S)
list(FILTER ORMEL_STANDIN_SOURCES EXCLUDE REGEX "/win/|/native_host_main.cpp$")
add_library(ormel_standin STATIC ${ORMEL_STANDIN_SOURCES})
target_include_directories(ormel_standin PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(ormel_standin PUBLIC ormel_lib Threads::Threads)
set_target_properties(ormel_standin PROPERTIES POSITION_INDEPENDENT_CODE ON)

ormel_glob(ORMEL_UNIT_TESTS RECURSE tests/unit/*.cpp)
add_executable(ormel_tests ${ORMEL_UNIT_TESTS})
target_link_libraries(ormel_tests PRIVATE ormel_standin GTest::gtest GTest::gtest_main)
# The tests that start threads carry the label "threads": the TSan run takes exactly those
# (ctest -L threads), and ThreadedTestsAreLabelled fails when a test starts a thread without it.
set(ORMEL_THREADED_TESTS
  EntryPoints.QueuedNamesFromManyThreadsAllArrive
  GameSpawn.TheListForgetsDeadEntriesWhenItGrows
  GameStandIn.CallsFromAnotherThreadAreCounted
  ModHooks.UnloadTwiceInOneProcessStartsAndWaitsOnce
  ModLive.ALatchThreadThatDoesNotEndKeepsTheLibraryLoaded
  ModLive.TheStartLogsTheActionsAndSchedulesEveryTaskInOrder
  PadLatchThread.TapsBetweenTwoRunsReachTheShortcutsThroughTheLatch
  PadPolling.ThreadsRacingTheFirstLookUpShareOneAnswer
  PhoneDraw.AFailedMapIsLoggedFiveTimesAndStagesNothing
  PhoneDraw.AHostileRegionNeverLeadsOutsideTheMapping
  PhoneDraw.APublishedFrameLandsInThePhonesTargetOnly
  PhoneDraw.DetoursReplaceBothEntriesOnceAndShutdownPutsTheOriginalsBack
  PhoneDraw.OnlyThePhonesShapesAreDrawnInto
  PhoneDraw.ShutdownWaitsForTheDrawsInFlightAndKeepsWhatTheyUse
  PhoneDraw.StagingImagesOfTheSrgbFormatFallBackToThePlainOneOnTheSameDraw
  PhoneDraw.TheGraphicsContextComesFromTheRenderThreadsOwnArray
  PhoneDraw.WithoutTheDrawFlagTheGameKeepsItsOwnPicture
  Startup.PressOnAnotherThreadJustAfterStartUpRunsOnTheHomeThreadAndTheStoreFollows
  Win32.ConcurrentCallersShareOneBuild)
string(JOIN ":" ORMEL_THREADED_FILTER ${ORMEL_THREADED_TESTS})
gtest_discover_tests(ormel_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ORMEL_THREADED_FILTER}")
gtest_discover_tests(ormel_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "${ORMEL_THREADED_FILTER}"
  PROPERTIES LABELS threads)
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME ThreadedTestsAreLabelled
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/threaded_tests.py ${CMAKE_SOURCE_DIR}
          ${ORMEL_THREADED_TESTS})

# No library layer includes one above it (ormel-rt < ormel < vellmark), and no source folder
# holds more than 30 files.
add_test(NAME LayersAndFolders COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/layers.py ${CMAKE_SOURCE_DIR})

# The demo: the library in the native stand-in host.
add_executable(ormel_demo ${CMAKE_SOURCE_DIR}/standin/demo/native_demo.cpp ${CMAKE_SOURCE_DIR}/standin/demo/demo_session.cpp
  ${CMAKE_SOURCE_DIR}/standin/demo/demo_phone_draw.cpp
  ${CMAKE_SOURCE_DIR}/standin/demo/demo_mod_state.cpp ${CMAKE_SOURCE_DIR}/standin/demo/demo_money.cpp ${CMAKE_SOURCE_DIR}/standin/demo/demo_phone_surface.cpp
  ${CMAKE_SOURCE_DIR}/standin/demo/demo_speech.cpp
  ${CMAKE_SOURCE_DIR}/standin/demo/demo_pad_menu.cpp)
target_compile_definitions(ormel_demo PRIVATE ORMEL_SURFACE_HOST="$<TARGET_FILE:ormel_surface_host>")
add_dependencies(ormel_demo ormel_surface_host)
target_link_libraries(ormel_demo PRIVATE ormel_standin)

# The mod's own phone app on the real clock, for a surface host to play its page against.
add_executable(ormel_phone_play ${CMAKE_SOURCE_DIR}/standin/demo/phone_play.cpp)
target_link_libraries(ormel_phone_play PRIVATE ormel_standin)

# The native stand-in host as a program: the play command with the library linked in.
add_executable(ormel_host ${CMAKE_SOURCE_DIR}/standin/host/native_host_main.cpp)
target_link_libraries(ormel_host PRIVATE ormel_standin)
add_test(NAME play COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/play/play_test.py $<TARGET_FILE:ormel_host>
  ${CMAKE_BINARY_DIR}/play-run)
set_tests_properties(play PROPERTIES TIMEOUT 300)

# The stand-in surface host: its own process, sharing only the region's layout.
add_executable(ormel_surface_host ${CMAKE_SOURCE_DIR}/standin/surface-host/surface_host.cpp)
target_include_directories(ormel_surface_host PRIVATE ${CMAKE_SOURCE_DIR})

# The phone page as the library holds it, dumped from the library itself for the stand-in
# surface host and the browser tests (build/native/phone-page/index.html).
add_executable(ormel_phone_page_dump ${CMAKE_SOURCE_DIR}/tools/phone_page_dump.cpp)
target_link_libraries(ormel_phone_page_dump PRIVATE ormel_lib)
set(ORMEL_PHONE_PAGE ${CMAKE_BINARY_DIR}/phone-page/index.html)
add_custom_command(OUTPUT ${ORMEL_PHONE_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/phone-page
  COMMAND ormel_phone_page_dump ${ORMEL_PHONE_PAGE}
  DEPENDS ormel_phone_page_dump
  COMMENT "Dumping the phone page the library holds"
  VERBATIM)
add_custom_target(ormel_phone_page ALL DEPENDS ${ORMEL_PHONE_PAGE})
add_test(NAME PhonePage.TheLibraryHoldsTheSourceByteForByte
  COMMAND ${CMAKE_COMMAND} -E compare_files ${CMAKE_SOURCE_DIR}/assets/phone/ostrel_os.html ${ORMEL_PHONE_PAGE})

find_package(benchmark REQUIRED)
ormel_glob(ORMEL_BENCHMARKS tests/bench/*.cpp)
add_executable(ormel_bench ${ORMEL_BENCHMARKS})
target_link_libraries(ormel_bench PRIVATE ormel_standin benchmark::benchmark)

add_subdirectory(tools/moviegen)
add_subdirectory(tests/movies)
add_subdirectory(tests/toml)
add_subdirectory(tests/bus)
add_subdirectory(tests/reload)
add_subdirectory(tests/faults)
if(ORMEL_FUZZ)
  add_subdirectory(tests/fuzz)
endif()
