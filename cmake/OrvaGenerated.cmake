# Sources generated at build time: the protocol-buffer schemas of the control network files.
# Each "<Class>/<Name>.proto" under src/base/objs becomes <Name>.pb.h/.pb.cc in generated/.
find_program(ORVA_PROTOC protoc REQUIRED)

set(ORVA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${ORVA_GENERATED_DIR})
file(GLOB ORVA_PROTO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/base/objs/*/*.proto)
foreach(_proto IN LISTS ORVA_PROTO_FILES)
  get_filename_component(_dir ${_proto} DIRECTORY)
  get_filename_component(_name ${_proto} NAME_WE)
  set(_cc ${ORVA_GENERATED_DIR}/${_name}.pb.cc)
  set(_h ${ORVA_GENERATED_DIR}/${_name}.pb.h)
  add_custom_command(OUTPUT ${_cc} ${_h}
    COMMAND ${ORVA_PROTOC} --proto_path=${_dir} --cpp_out=${ORVA_GENERATED_DIR} ${_proto}
    DEPENDS ${_proto}
    COMMENT "Compiling the schema ${_name}.proto")
  list(APPEND ORVA_GENERATED_SOURCES ${_cc} ${_h})
endforeach()
set_source_files_properties(${ORVA_GENERATED_SOURCES} PROPERTIES GENERATED TRUE
  COMPILE_OPTIONS "-Wno-unused-parameter")
# The library links the protocol-buffer runtime publicly (orva_link_dependencies): the generated
# headers are part of its interface.
