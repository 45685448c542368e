# The main window, its connection control and the program entry.
target_sources(rcterm_gui PRIVATE
  connection_control.cpp
  display_area.cpp
  firmware_update.cpp
  help_dlg.cpp
  keypad_placement.cpp
  main_actions.cpp
  main_keyboard.cpp
  mainform.cpp
  pending_close.cpp
  qt_window_thread.cpp
  rcterm_main.cpp
  screen_fit.cpp
  status_panels.cpp
  window_outer_size.cpp
)

add_executable(rcterm-serial main_serial.cpp)
target_link_libraries(rcterm-serial PRIVATE rcterm_gui)
rcterm_warnings(rcterm-serial)
