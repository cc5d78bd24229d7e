# zr_add_library(name DIR dir DEPS ...): a static library from every .cpp below dir/src (or dir itself),
# with dir/include (or dir) as its public include folder.
function(zr_add_library name)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${A_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  # Nearly every file of a subsystem starts with the platform's window header and the standard headers below,
  # and parsing them is a third to a half of its compile time; each library compiles them once.
  target_precompile_headers(${name} PRIVATE <afxwin.h> ${ZR_STANDARD_HEADERS})
endfunction()

# The standard headers that most files of the libraries and the tests use.
set(ZR_STANDARD_HEADERS <algorithm> <atomic> <chrono> <functional> <memory> <mutex> <string> <thread> <vector>)

# zr_add_tests(DIR dir LIBS ... [SHARDS stem count ...]): every *_test.cpp in dir becomes its own test
# executable (test_<folder>_<stem>) linked with the shared test main, and one CTest test of that name runs all
# its cases. A program named in SHARDS is run as that many CTest tests (test_<folder>_<stem>/<i>), each with
# one share of the cases (gtest's sharding), so that a program whose cases take long runs on several cores.
# A program named in OPTIMISED (by its stem) keeps the tree's optimisation in the sanitizer trees too, without the
# shared precompiled header (made for unoptimised bodies): for a test whose own body is the heavy work.
function(zr_add_tests)
  cmake_parse_arguments(A "" "DIR;PREFIX" "LIBS;EXTRA;SHARDS;OPTIMISED" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${A_DIR}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "_test$" "" stem ${stem})
    set(exe test_${A_PREFIX}_${stem})
    add_executable(${exe} ${src} ${A_EXTRA})
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${exe} PRIVATE zr_testmain ${A_LIBS} GTest::gtest GTest::gmock)
    if((ZR_SANITIZE OR ZR_TSAN) AND stem IN_LIST A_OPTIMISED)
      zr_test_pch_flags(${exe})
    else()
      zr_use_test_pch(${exe})
      zr_test_optimisation(${exe})
    endif()
    zr_shard_count(shards "${stem}" ${A_SHARDS})
    zr_add_test_runs(${exe} ${shards} ${A_PREFIX})
  endforeach()
endfunction()

# Every test file starts with gtest's header, and parsing it (with the standard headers it pulls in and those
# the tests use) is about a third of a test file's compile time. One precompiled copy, made once per build tree,
# serves every test program and saves part of that (loading the large copy costs too); it is made with the test
# programs' own flags, as the compiler takes a precompiled header only where they match.
function(zr_test_pch_target)
  if(TARGET zr_test_pch)
    return()
  endif()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/zr_test_pch.cpp CONTENT "// the precompiled test header's unit\n")
  add_library(zr_test_pch OBJECT ${CMAKE_BINARY_DIR}/zr_test_pch.cpp)
  target_link_libraries(zr_test_pch PRIVATE zr_testmain GTest::gtest)
  zr_test_optimisation(zr_test_pch)
  zr_test_pch_flags(zr_test_pch)
  target_precompile_headers(zr_test_pch PRIVATE <gtest/gtest.h> ${ZR_STANDARD_HEADERS})
endfunction()

function(zr_use_test_pch exe)
  zr_test_pch_target()
  zr_test_pch_flags(${exe})
  target_precompile_headers(${exe} REUSE_FROM zr_test_pch)
endfunction()

# Code for a program that links Qt is position-independent (Qt asks for it); every test program and the header
# are made so, whichever libraries a program links, since the header is taken only with the same setting.
function(zr_test_pch_flags target)
  target_compile_options(${target} PRIVATE -fPIC)
endfunction()

# Test bodies are mostly gtest's macro expansions, which take long to optimise fully and gain nothing by it;
# the code under test keeps the build's own level. In the sanitizer trees they are not optimised at all: the
# sanitizers' instrumentation of those long functions made optimising them half of a test file's compile time,
# and the test bodies' own work is small beside the code under test's.
function(zr_test_optimisation target)
  if(ZR_SANITIZE OR ZR_TSAN)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
  elseif(CMAKE_CXX_FLAGS_RELWITHDEBINFO MATCHES "-O[23s]")
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
  endif()
endfunction()

# zr_shard_count(out stem [stem count ...]): the count given for stem, or 1.
function(zr_shard_count out stem)
  set(count 1)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs name n)
    if(name STREQUAL stem)
      set(count ${n})
    endif()
  endwhile()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# zr_add_test_runs(exe shards label): the CTest tests that run exe's cases. A test program is started once for
# all its cases (or once per shard): it loads Qt, FFmpeg and the resource module, which under the sanitizers
# costs more processor time than most of its cases, so a CTest test per case spent most of the run starting
# programs. Failures show in gtest's own output, which CTest prints for a failed test. Sharded programs are the
# long ones and start first when CTest has no times of an earlier run.
function(zr_add_test_runs exe shards label)
  set(props TIMEOUT 1200 LABELS ${label} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(shards EQUAL 1)
    add_test(NAME ${exe} COMMAND ${exe})
    set_tests_properties(${exe} PROPERTIES ${props} ENVIRONMENT "ZR_BIN_DIR=${ZR_BIN_DIR}")
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${exe}/${i} COMMAND ${exe})
    set_tests_properties(${exe}/${i} PROPERTIES ${props} COST 1000
      ENVIRONMENT "ZR_BIN_DIR=${ZR_BIN_DIR};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()
