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
endfunction()

# zr_add_tests(DIR dir LIBS ...): every *_test.cpp in dir becomes its own test executable
# (test_<folder>_<stem>) linked with the shared test main; its cases are discovered by CTest.
function(zr_add_tests)
  cmake_parse_arguments(A "" "DIR;PREFIX" "LIBS;EXTRA" ${ARGN})
  # A folder whose unit tests a sanitizer tree builds and runs is not built a second time here.
  if(A_PREFIX IN_LIST ZR_TESTS_ELSEWHERE)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${A_DIR}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "_test$" "" stem ${stem})
    set(exe test_${A_PREFIX}_${stem})
    add_executable(${exe} ${src} ${A_EXTRA})
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${exe} PRIVATE zr_testmain ${A_LIBS} GTest::gtest GTest::gmock)
    # Test bodies are mostly gtest's macro expansions, which take long to optimise fully and gain nothing by it;
    # the code under test keeps the build's own level.
    if(CMAKE_CXX_FLAGS_RELWITHDEBINFO MATCHES "-O[23s]")
      target_compile_options(${exe} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
    endif()
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 LABELS ${A_PREFIX} ENVIRONMENT "ZR_BIN_DIR=${ZR_BIN_DIR}")
  endforeach()
endfunction()
