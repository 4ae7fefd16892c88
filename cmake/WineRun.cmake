# Under wine each test program finds mingw's C++ runtime and, with the
# window, Qt's DLLs on its path. Programs with windows run on the display in
# DISPLAY, in a prefix of their own whose desktop wine frames and places
# windows on as Windows does (GBAVIEW_WINE_DESKTOP_RUN). Or each on an X
# display of its own that openbox manages, as a Linux desktop shows wine's
# windows (GBAVIEW_WINE_MANAGED_RUN, followed by wine-run's own options
# such as --log-pixels, and a prefix of the test's own).
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 wine_run)
list(GET CMAKE_CROSSCOMPILING_EMULATOR 1 wine_prefix)
include(${CMAKE_CURRENT_LIST_DIR}/MingwRuntime.cmake)
gbaview_mingw_runtime_dlls(runtime_dlls)
if(GBAVIEW_WINDOW)
  get_target_property(qt_core Qt6::Core LOCATION)
  list(APPEND runtime_dlls "${qt_core}")
endif()
set(dll_dirs "")
foreach(dll IN LISTS runtime_dlls)
  get_filename_component(dir "${dll}" DIRECTORY)
  if(NOT "${dir}" IN_LIST dll_dirs)
    list(APPEND dll_dirs --path "${dir}")
  endif()
endforeach()
set(CMAKE_CROSSCOMPILING_EMULATOR "${wine_run}" ${dll_dirs} "${wine_prefix}")
set(GBAVIEW_WINE_DESKTOP_RUN "${wine_run}" ${dll_dirs} --desktop 1600x1000
    "${CMAKE_BINARY_DIR}/wine-desktop")
set(GBAVIEW_WINE_MANAGED_RUN "${PROJECT_SOURCE_DIR}/scripts/with-xvfb" "${PROJECT_SOURCE_DIR}/scripts/with-openbox"
    "${wine_run}" ${dll_dirs} --end-session)
