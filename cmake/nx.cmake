# nx_library(name [FOLDERS ...] DEPS ...): a static library of every .cpp in the current
# folder and in the subfolders named.
function(nx_library name)
  cmake_parse_arguments(NX "" "" "FOLDERS;DEPS" ${ARGN})
  set(_globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(_dir ${NX_FOLDERS})
    list(APPEND _globs ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.c)
  endforeach()
  file(GLOB _src CONFIGURE_DEPENDS ${_globs})
  # A program's entry point never goes into a library.
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  if(NOT _src)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${NX_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${NX_DEPS})
endfunction()

# nx_private_folders(target): the program runs in folders of its own, made when it starts
# and removed when it ends (tests/support/private_folders.cpp), so that it never reads or
# writes the user's own settings or files: every test program, and every data tool that
# runs the program's own code (a data build must not depend on the user's settings).
# Such a program does not run beside the program's modules (moviecodecs, soundout): it is
# pointed at the build's own through NX_MOVIE_CODECS and NX_SOUND_OUT, unless they are set.
function(nx_private_folders target)
  set(_src ${CMAKE_SOURCE_DIR}/tests/support/private_folders.cpp)
  target_sources(${target} PRIVATE ${_src})
  set_property(SOURCE ${_src} PROPERTY COMPILE_DEFINITIONS
               NX_BUILT_MOVIE_CODECS="$<TARGET_FILE:nx_moviecodecs>" NX_BUILT_SOUND_OUT="$<TARGET_FILE:nx_soundout>")
endfunction()

# nx_own_captures(target): a test program writes the standard output and error its cases
# capture into its own temporary folder, not into /tmp, where the test library would put
# them (tests/support/own_captures.cpp).
function(nx_own_captures target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/own_captures.cpp)
  target_link_options(${target} PRIVATE "LINKER:--wrap=mkstemp,--wrap=fopen,--wrap=remove")
endfunction()

# nx_test_folder(folder DEPS ...): one GoogleTest program per folder of tests. Each case
# carries its program's name as a label (tests/run_tests.sh asks for it).
function(nx_test_folder folder)
  cmake_parse_arguments(NX "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT _src)
    return()
  endif()
  set(_t test_${folder})
  # Every test program runs in folders of its own (nx_private_folders); those over the
  # platform layer end the start-up shows at once (tests/support/quick_shows.cpp), the
  # ephemeris library's tests stand without it.
  if(NOT NX_DEPS STREQUAL "nx_ephemeris")
    list(APPEND _src ${CMAKE_SOURCE_DIR}/tests/support/quick_shows.cpp)
  endif()
  add_executable(${_t} ${_src})
  nx_private_folders(${_t})
  nx_own_captures(${_t})
  set_target_properties(${_t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${_t} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${_t} PRIVATE ${NX_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${_t} PRIVATE NX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data" NX_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${_t} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" LABELS ${_t})
endfunction()
