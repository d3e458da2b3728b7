# Common compile settings for every target of the project.

# lld links the test programs, heavy with debug information, in a fraction
# of the default linker's time (Debian: lld).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VT_HAVE_LLD)
if(VT_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Narrow literals are CP932 at run time: sources are UTF-8, the execution
# character set is CP932.
function(vt_target_defaults target)
  target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=CP932)
  vt_target_common(${target})
endfunction()

# Warnings, language level and sanitizers, without the execution character
# set: the Qt forms (app/) keep UTF-8 narrow strings, since Qt's headers do
# not compile under CP932.
function(vt_target_common target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(VT_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    # The sanitizers' usual level, -O1, in place of the build type's -O2:
    # instrumented code at -O2 was most of a clean run's compile time. Their
    # reports need only line tables (-g1 keeps inlined frames in them).
    target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g1>")
  endif()
endfunction()

# Code nobody steps through in a debugger, the tests' and the benchmarks':
# every target of the calling folder and its subfolders gets line tables
# only (-g1: backtraces keep file and line, perf and callgrind their
# annotations), about a fifth of such a source's compile time.
function(vt_light_debug_info)
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endfunction()

# Compile a target's sources in batches, one file each: the headers and the
# template instances they share are compiled once per batch, most of a clean
# build's time. A folder whose sources clash in one file turns the target's
# UNITY_BUILD off (or leaves a source out) after the call. GCC takes each
# batched source for a header and warns of its anonymous-namespace types in
# a class (GoogleTest's fixtures); the batch is one translation unit, so
# that warning means nothing here.
function(vt_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  target_compile_options(${target} PRIVATE $<$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>:-Wno-subobject-linkage>)
endfunction()

# A library made of every source of its folder (subfolders excluded).
function(vt_folder_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${_srcs})
  # One include root for the whole tree: includes name their folder
  # ("foundation/CSysConfig.h").
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  vt_target_defaults(${target})
  vt_unity(${target})
endfunction()

# How many processes share the tests of a program that reaches the engine.
set(VT_ENGINE_TEST_SHARDS 6 CACHE STRING "Shards of each test program that reaches the database engine")

# One GoogleTest executable made of every *_test.cpp of a folder.
# UTF8: the tests see Qt and keep UTF-8 narrow strings (see app/).
# ENV: one NAME=value setting of the tests' environment.
function(vt_test_folder target)
  cmake_parse_arguments(ARG "UTF8" "ENV" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${_srcs})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} vt_test_support GTest::gtest GTest::gmock)
  if(ARG_UTF8)
    vt_target_common(${target})
  else()
    vt_target_defaults(${target})
  endif()
  # Test programs spend their time in the libraries and the engine, which keep
  # the build type's optimisation; optimising the test code itself (GoogleTest's
  # macros, under the sanitizers above all) cost most of a clean build's time.
  target_compile_options(${target} PRIVATE -O0)
  vt_unity(${target})
  # GoogleTest's and the standard library's headers are parsed once: the
  # CP932 programs share one precompiled header made with their flags.
  if(NOT ARG_UTF8)
    target_precompile_headers(${target} REUSE_FROM vt_test_pch)
  endif()
  # A program that reaches the engine gets the test database helpers and
  # the engine's process setup (once per program).
  set(_engine ON)
  if("vt_dbmodule" IN_LIST ARG_DEPS)
    target_link_libraries(${target} PRIVATE vt_test_db vt_test_dbmodule_env)
  elseif("vt_fb" IN_LIST ARG_DEPS)
    target_link_libraries(${target} PRIVATE vt_test_db vt_test_fb_env)
  else()
    set(_engine OFF)
  endif()
  set(_env ${ARG_ENV})
  # LeakSanitizer's tracer can crash at exit in processes that ran the
  # embedded Firebird engine (its threads are still being torn down), which
  # fails a test that passed. Programs that reach the engine run without the
  # leak check; ASan's memory checks and UBSan stay on.
  if(VT_SANITIZE AND _engine)
    set(_env "ASAN_OPTIONS=detect_leaks=0")
  endif()
  if(_engine)
    # Starting the engine costs about a second per process: such a program
    # runs as a few shards of its tests, each a process of its own, instead
    # of one process per test.
    math(EXPR _last "${VT_ENGINE_TEST_SHARDS} - 1")
    foreach(_i RANGE ${_last})
      add_test(NAME ${target}.shard${_i} COMMAND ${target})
      # COST: a shard takes seconds to a minute where most tests take
      # milliseconds; started first, they do not leave ctest -j on a long
      # tail (a clean tree has no measured costs yet).
      set_tests_properties(${target}.shard${_i} PROPERTIES COST 100 ENVIRONMENT
        "GTEST_TOTAL_SHARDS=${VT_ENGINE_TEST_SHARDS};GTEST_SHARD_INDEX=${_i};${_env}")
    endforeach()
  # Plain indexes in test names: a parameter without a printer would put
  # its raw bytes (addresses among them) into the name, so names changed
  # from build to build.
  elseif(_env)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ENVIRONMENT "${_env}")
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  endif()
endfunction()
