# Shared helpers for the subsystem libraries and the test executables.

# Precompiled header used by every target that includes Qt widgets.
set(VELMORA_PCH_HEADERS <QtCore> <QtGui> <QtWidgets>)

# Sources are globbed; moc must run again when a header joins a target, so the list of
# sources is written to a file (only when it changes) that the target's autogen step depends on.
function(velmora_autogen_follows_sources target sources)
  set(_list ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  string(REPLACE ";" "\n" _content "${sources}")
  file(CONFIGURE OUTPUT ${_list} CONTENT "${_content}")
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${_list})
endfunction()

# The target's .cpp files compile in one batch per source folder. Names private to a file
# (anonymous namespaces, static functions) must differ from those of the other files of its
# folder; a file added to a folder never moves another folder's files into a new batch.
function(velmora_unity_by_folder target)
  if(NOT VELMORA_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  get_target_property(_src ${target} SOURCES)
  foreach(_f ${_src})
    if(_f MATCHES "\\.cpp$")
      get_filename_component(_dir ${_f} DIRECTORY)
      file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_dir})
      string(MAKE_C_IDENTIFIER "${target}_${_rel}" _group)
      set_property(SOURCE ${_f} PROPERTY UNITY_GROUP ${_group})
    endif()
  endforeach()
endfunction()

# A subsystem library is every .cpp under the folder (sql/ and other data excluded).
# Sources are globbed so that adding a form needs no build-file edit.
function(velmora_subsystem name)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${name}/*.cpp ${CMAKE_SOURCE_DIR}/${name}/*.h)
  file(GLOB_RECURSE _qrc CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.qrc)
  if(NOT _src)
    add_library(velmora_${name} INTERFACE)
    target_link_libraries(velmora_${name} INTERFACE velmora_core)
    return()
  endif()
  # Shared, so that each of the many test programs links one small reference to it instead of
  # copying every subsystem's objects in again.
  add_library(velmora_${name} SHARED ${_src} ${_qrc})
  set_target_properties(velmora_${name} PROPERTIES DEFINE_SYMBOL "")
  target_include_directories(velmora_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(velmora_${name} PUBLIC velmora_core)
  target_precompile_headers(velmora_${name} REUSE_FROM velmora_core)
  velmora_autogen_follows_sources(velmora_${name} "${_src}")
  velmora_unity_by_folder(velmora_${name})
endfunction()

# Builds the programs of one folder (sources, each with its own entry point registered under its
# file's name) as one executable, and makes a link named <prefix><file> to it for each program:
# the executable runs the program its own name asks for. Their sources compile in batches, each
# file inside a namespace of its own so that its classes and helpers never meet another file's;
# every header a file includes is included once before, outside any namespace
# (<target>_prelude.h). A file that must declare something at global scope (Q_DECLARE_METATYPE)
# compiles on its own. Returns the program names in <target>_PROGRAMS.
function(velmora_grouped_programs target prefix)
  set(_sources ${ARGN})
  set(_prelude ${CMAKE_CURRENT_BINARY_DIR}/${target}_prelude.h)
  set(_includes "#pragma once\n")
  foreach(t ${_sources})
    # The prelude is written from the includes: a changed include list configures anew.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${t})
    file(STRINGS ${t} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    file(STRINGS ${t} _main REGEX "^[ \t]*int[ \t]+main[ \t]*\\(")
    if(_main)
      message(FATAL_ERROR "${t}: a program of a grouped executable starts with VELMORA_TEST_MAIN or "
                          "VELMORA_TEST_ENTRY_POINT (tests/support/test_registry.h), not main()")
    endif()
    file(STRINGS ${t} _global REGEX "Q_DECLARE_METATYPE")
    if(_global)
      set_source_files_properties(${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    foreach(_l ${_lines})
      if(NOT _l MATCHES "\\.moc\"")
        string(STRIP "${_l}" _l)
        string(APPEND _includes "${_l}\n")
      endif()
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${_prelude} CONTENT "${_includes}" @ONLY)

  add_executable(${target} ${_sources} ${CMAKE_SOURCE_DIR}/tests/support/grouped_main.cpp)
  target_link_libraries(${target} PRIVATE velmora_testsupport)
  target_compile_definitions(${target} PRIVATE VELMORA_GROUPED_TESTS)
  target_precompile_headers(${target} REUSE_FROM velmora_testsupport)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/support/grouped_main.cpp
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_MODE BATCH
    UNITY_BUILD_BATCH_SIZE 6
    UNITY_BUILD_UNIQUE_ID VELMORA_UNITY_ID
    UNITY_BUILD_CODE_BEFORE_INCLUDE "#include \"${_prelude}\"\nnamespace VELMORA_UNITY_ID {"
    UNITY_BUILD_CODE_AFTER_INCLUDE "}")
  set(_names)
  foreach(t ${_sources})
    get_filename_component(_n ${t} NAME_WE)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E create_symlink ${target} ${prefix}${_n}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} VERBATIM)
    list(APPEND _names ${_n})
  endforeach()
  set(${target}_PROGRAMS ${_names} PARENT_SCOPE)
endfunction()

# Every tests/<folder>/tst_<unit>.cpp is one QtTest program and one CTest test, run in its own
# process on its own database clone; the programs of a folder share the executable
# tests_<folder>, each started through its link <folder>_tst_<unit>.
function(velmora_add_tests folder)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tst_*.cpp)
  if(NOT _tests)
    return()
  endif()
  velmora_grouped_programs(tests_${folder} ${folder}_ ${_tests})
  if(ARGN)
    target_link_libraries(tests_${folder} PRIVATE ${ARGN})
  endif()
  foreach(_n ${tests_${folder}_PROGRAMS})
    add_test(NAME ${folder}/${_n} COMMAND ${CMAKE_CURRENT_BINARY_DIR}/${folder}_${_n})
    set_tests_properties(${folder}/${_n} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMORA_TEST_NAME=${folder}_${_n}"
      TIMEOUT 600)
  endforeach()
endfunction()
