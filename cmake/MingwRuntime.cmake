# mingw's C++ runtime DLLs, which Qt's DLLs and the program share: where the
# compiler has them, as real paths, in out.
function(gbaview_mingw_runtime_dlls out)
  set(dlls "")
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} knows no ${dll}")
    endif()
    file(REAL_PATH "${found}" found)
    list(APPEND dlls "${found}")
  endforeach()
  set(${out} "${dlls}" PARENT_SCOPE)
endfunction()
