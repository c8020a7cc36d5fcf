# Warning and sanitizer settings, applied per target through app_fbd_apply_options().
# Generated code takes only the sanitizer settings (app_fbd_sanitizer_options).
add_library(app_fbd_sanitizer_options INTERFACE)
add_library(app_fbd_options INTERFACE)
target_compile_options(app_fbd_options INTERFACE -Wall -Wextra $<$<BOOL:${APP_FBD_WERROR}>:-Werror>)
target_link_libraries(app_fbd_options INTERFACE app_fbd_sanitizer_options)

if(APP_FBD_SANITIZE STREQUAL "address-undefined")
  set(APP_FBD_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(APP_FBD_SANITIZE STREQUAL "thread")
  set(APP_FBD_SANITIZE_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(APP_FBD_SANITIZE STREQUAL "fuzzer")
  # Coverage for libFuzzer everywhere; the fuzz targets themselves add -fsanitize=fuzzer.
  set(APP_FBD_SANITIZE_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
elseif(NOT APP_FBD_SANITIZE STREQUAL "")
  message(FATAL_ERROR "APP_FBD_SANITIZE must be empty, address-undefined, thread or fuzzer")
endif()
if(APP_FBD_SANITIZE_FLAGS)
  target_compile_options(app_fbd_sanitizer_options INTERFACE ${APP_FBD_SANITIZE_FLAGS})
  target_link_options(app_fbd_sanitizer_options INTERFACE ${APP_FBD_SANITIZE_FLAGS})
endif()

function(app_fbd_apply_options target)
  target_link_libraries(${target} PRIVATE app_fbd_options)
endfunction()
