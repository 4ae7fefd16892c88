# Cross-builds for 64-bit Windows against Qt for Windows (made by
# scripts/build-qt-windows), whose folder comes in GBAVIEW_WINDOWS_QT.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)

# Qt's DLLs use mingw's C++ runtime DLLs; the program shares them rather than
# carrying a second runtime of its own across the DLL boundary.
set(CMAKE_EXE_LINKER_FLAGS_INIT "")

if(GBAVIEW_WINDOWS_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH "${GBAVIEW_WINDOWS_QT}")
endif()
