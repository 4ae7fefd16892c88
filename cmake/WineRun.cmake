# Under wine each test program finds mingw's C++ runtime and, with the
# window, Qt's DLLs on its path. Programs with windows run on the display in
# DISPLAY, in a prefix of their own whose desktop wine frames and places
# windows on as Windows does (GBAVIEW_WINE_DESKTOP_RUN).
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 wine_run)
list(GET CMAKE_CROSSCOMPILING_EMULATOR 1 wine_prefix)
set(dll_dirs "")
foreach(dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(found "${found}" DIRECTORY)
  get_filename_component(found "${found}" REALPATH)
  list(APPEND dll_dirs --path "${found}")
endforeach()
if(GBAVIEW_WINDOW)
  get_target_property(qt_core Qt6::Core LOCATION)
  get_filename_component(qt_bin "${qt_core}" DIRECTORY)
  list(APPEND dll_dirs --path "${qt_bin}")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${wine_run}" ${dll_dirs} "${wine_prefix}")
set(GBAVIEW_WINE_DESKTOP_RUN "${wine_run}" ${dll_dirs} --desktop 1600x1000
    "${CMAKE_BINARY_DIR}/wine-desktop")
