# The pixel presenter (console/pixel_*.cpp, console/png_file.cpp): FreeType for the bitmap fonts,
# libpng for snapshots, SDL2 for the window when it is there. The sources are in xub_console already
# (console/*.cpp); this adds what they include and link.

find_package(Freetype)
if(NOT FREETYPE_FOUND)
  message(FATAL_ERROR "FreeType not found (Debian: libfreetype-dev): the pixel presenter reads its fonts with it.")
endif()
find_package(PNG)
if(NOT PNG_FOUND)
  message(FATAL_ERROR "libpng not found (Debian: libpng-dev): the pixel presenter writes its snapshots with it.")
endif()
target_link_libraries(xub_console PUBLIC Freetype::Freetype PNG::PNG)

# The window: built when SDL2 is found; without it console/pixel_window.cpp is a stub that says so.
# The built program needs SDL2's library (Debian: libsdl2-2.0-0) only when it opens a window.
option(XUB_WINDOW "Build the SDL2 window when SDL2 is found" ON)
if(XUB_WINDOW)
  find_package(SDL2 CONFIG QUIET)
endif()
if(XUB_WINDOW AND SDL2_FOUND)
  # Its headers only: the library is loaded at run time when a window opens.
  if(TARGET SDL2::SDL2)
    target_include_directories(xub_console PUBLIC $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
  else()
    target_include_directories(xub_console PUBLIC ${SDL2_INCLUDE_DIRS})
  endif()
  target_link_libraries(xub_console PUBLIC ${CMAKE_DL_LIBS})
  target_compile_definitions(xub_console PUBLIC XUB_HAVE_SDL2=1)
  message(STATUS "SDL2 ${SDL2_VERSION} found: the window is built")
elseif(XUB_WINDOW)
  message(NOTICE "SDL2 not found (Debian: libsdl2-dev): this build has no window.")
else()
  # --window then says that it was left out, not that a package is missing.
  target_compile_definitions(xub_app PRIVATE XUB_WINDOW_LEFT_OUT=1)
  message(STATUS "XUB_WINDOW is off: this build has no window")
endif()

# The window tests inject SDL events themselves: the test program links SDL2 (the module then
# finds it loaded already).
if(TARGET xub_tests AND XUB_WINDOW AND SDL2_FOUND)
  if(TARGET SDL2::SDL2)
    target_link_libraries(xub_tests PRIVATE SDL2::SDL2)
  else()
    target_link_libraries(xub_tests PRIVATE ${SDL2_LIBRARIES})
  endif()
endif()

# The window module under a virtual X server (its unit tests skip themselves without a display).
if(BUILD_TESTING AND GTest_FOUND AND XUB_WINDOW AND SDL2_FOUND)
  find_program(XUB_XVFB_RUN xvfb-run)
  if(XUB_XVFB_RUN)
    add_test(NAME pixel.window_xvfb
             COMMAND ${XUB_XVFB_RUN} -a -s "-screen 0 1600x1000x24"
                     $<TARGET_FILE:xub_tests> --gtest_filter=PixelWindowDisplay.*)
    set_tests_properties(pixel.window_xvfb PROPERTIES RUN_SERIAL TRUE TIMEOUT 120)
  endif()
endif()

# The test helper that compares pictures and grabs a window's pixels (tests/run/pixel_*.sh find
# it beside the program).
if(BUILD_TESTING)
  add_executable(xub_pixel_tool tests/tools/pixel_tool.cpp)
  target_link_libraries(xub_pixel_tool PRIVATE xub_console)
  find_package(X11 QUIET)
  if(X11_FOUND)
    target_link_libraries(xub_pixel_tool PRIVATE X11::X11)
    target_compile_definitions(xub_pixel_tool PRIVATE XUB_HAVE_X11=1)
  endif()
endif()
