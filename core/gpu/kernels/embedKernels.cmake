# cmake -DHELPER=<helper text> -DKERNELS=<.comp files> -DOUT_DIR=<folder> -DGLSLANG=<exe>
#       -DSPIRV_VAL=<exe> -DSPIRV_CROSS=<exe> -P embedKernels.cmake
# Prepends the helper text to every kernel, writes each text with CR LF line ends, checks it
# with glslangValidator and spirv-val, checks that spirv-cross turns its SPIR-V into HLSL of
# shader model 5.0 (what the Direct3D 11 engine's kernels must stay within) and embeds the texts
# as string literals, a line each, in GLSLTexts.cpp. The files of the checks are removed once a
# kernel passes them, and kept to look at when it fails.
# A kernel line `#include "<name>.glsl"` is replaced by that file of the kernel's folder: helpers
# only a few kernels share (the distance field) stay out of the other kernels' texts, whose
# sources and program-cache keys are left as they were.
file(READ "${HELPER}" helper)
set(entries "")
set(arrays "")
foreach(kernel IN LISTS KERNELS)
  get_filename_component(name "${kernel}" NAME_WE)
  get_filename_component(folder "${kernel}" DIRECTORY)
  file(READ "${kernel}" body)
  string(REGEX MATCHALL "#include \"[A-Za-z]+\\.glsl\"" includes "${body}")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "#include \"([A-Za-z]+\\.glsl)\"" "\\1" shared "${line}")
    file(READ "${folder}/${shared}" included)
    string(REPLACE "${line}" "${included}" body "${body}")
  endforeach()
  set(text "${helper}${body}")
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  set(combined "${OUT_DIR}/${name}.comp")
  file(WRITE "${combined}" "${text}")
  execute_process(COMMAND "${GLSLANG}" -S comp --target-env opengl -o "${OUT_DIR}/${name}.spv"
                          "${combined}"
                  RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(failed)
    message(FATAL_ERROR "kernel ${name} does not compile:\n${log}")
  endif()
  execute_process(COMMAND "${SPIRV_VAL}" --target-env opengl4.5 "${OUT_DIR}/${name}.spv"
                  RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(failed)
    message(FATAL_ERROR "kernel ${name} does not validate:\n${log}")
  endif()
  execute_process(COMMAND "${SPIRV_CROSS}" --hlsl --shader-model 50 "${OUT_DIR}/${name}.spv"
                          --output "${OUT_DIR}/${name}.hlsl"
                  RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(failed)
    message(FATAL_ERROR "kernel ${name} does not translate to HLSL shader model 5.0:\n${log}")
  endif()
  file(REMOVE "${combined}" "${OUT_DIR}/${name}.spv" "${OUT_DIR}/${name}.hlsl")
  string(REPLACE "\\" "\\\\" literal "${text}")
  string(REPLACE "\"" "\\\"" literal "${literal}")
  string(REPLACE "\r\n" "\\r\\n\"\n    \"" literal "${literal}")
  string(APPEND arrays "const char k${name}[] =\n    \"${literal}\";\n")
  string(APPEND entries "    {\"${name}\", k${name}},\n")
endforeach()
file(WRITE "${OUT_DIR}/GLSLTexts.cpp.new"
  "// Generated from core/gpu/kernels by embedKernels.cmake; do not edit.\n"
  "#include \"gpu/detail/GLSLTexts.h\"\n\n"
  "namespace velloran::gpu::detail {\n\nnamespace {\n\n${arrays}\n} // namespace\n\n"
  "const GLSLText glslTexts[] = {\n${entries}};\n"
  "const std::size_t glslTextCount = sizeof(glslTexts) / sizeof(glslTexts[0]);\n\n"
  "} // namespace velloran::gpu::detail\n")
file(COPY_FILE "${OUT_DIR}/GLSLTexts.cpp.new" "${OUT_DIR}/GLSLTexts.cpp" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT_DIR}/GLSLTexts.cpp.new")
