# The Windows programs' resources: the icon and the version information Explorer shows. Both
# programs carry the same icon.
enable_language(RC)
target_sources(morivane PRIVATE res/morivane.rc)
target_sources(morivane-catalogue PRIVATE res/morivane-catalogue.rc)
set_property(SOURCE res/morivane.rc res/morivane-catalogue.rc APPEND PROPERTY OBJECT_DEPENDS
  ${PROJECT_SOURCE_DIR}/res/morivane.ico)
