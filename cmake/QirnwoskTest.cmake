# qirnwosk_add_test(NAME n SOURCES s... [LIBS l...] [LABELS l...] [GUI])
# GUI tests run on the offscreen platform, so they need no display.
function(qirnwosk_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES AUTOUIC OFF) # forms come from the libraries
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env "QT_QPA_PLATFORM=offscreen")
  if(NOT T_GUI)
    set(env "QT_QPA_PLATFORM=minimal")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" LABELS "${T_LABELS}" TIMEOUT 120)
endfunction()
