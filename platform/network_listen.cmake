# Sockets and tty line settings for the simulator's network listener.
target_sources(rcterm_platform PRIVATE descriptor_io.cpp tcp_listen_socket.cpp tty_line.cpp)
