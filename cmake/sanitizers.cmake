# One sanitizer flavour per build tree; set from scripts/test --sanitize.
if(RCTERM_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(RCTERM_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT RCTERM_SANITIZE STREQUAL "")
  message(FATAL_ERROR "RCTERM_SANITIZE must be empty, 'address' or 'thread'")
endif()

# Coverage instrumentation for everything the fuzz targets reach; they link libFuzzer themselves.
if(RCTERM_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
