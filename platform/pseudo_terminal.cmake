# Pseudo-terminal sources.
target_sources(rcterm_platform PRIVATE pseudo_terminal.cpp)
