# The Windows program's resources: the icon and the version information Explorer shows.
enable_language(RC)
target_sources(morivane PRIVATE res/morivane.rc)
set_property(SOURCE res/morivane.rc APPEND PROPERTY OBJECT_DEPENDS
  ${PROJECT_SOURCE_DIR}/res/morivane.ico)
