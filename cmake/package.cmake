# What gets installed and released. On POSIX, `cmake --install` puts the program and its manual
# pages under the prefix. The Windows build packs, with CPack, one ZIP for desktop users: a folder
# morivane-<version>/ with the .exe, a Japanese readme.txt and the licence as Windows texts
# (Shift-JIS, CR LF), and the catalogue skeleton.
if(WIN32)
  set(release_dir ${CMAKE_BINARY_DIR}/release)
  configure_file(docs/ja/readme.txt.in ${release_dir}/readme.utf8.txt @ONLY)
  configure_file(LICENSE ${release_dir}/LICENSE.utf8.txt COPYONLY)
  set(windows_texts)
  foreach(text readme LICENSE)
    add_custom_command(OUTPUT ${release_dir}/${text}.txt
      COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/windows-text.sh
        ${release_dir}/${text}.utf8.txt ${release_dir}/${text}.txt
      DEPENDS ${release_dir}/${text}.utf8.txt ${PROJECT_SOURCE_DIR}/cmake/windows-text.sh
      COMMENT "Writing ${text}.txt as Shift-JIS with CR LF")
    list(APPEND windows_texts ${release_dir}/${text}.txt)
  endforeach()
  add_custom_target(release_texts ALL DEPENDS ${windows_texts})

  # Everything sits at the top of the package's one folder, as users of such zips expect.
  install(TARGETS morivane RUNTIME DESTINATION .)
  install(FILES ${windows_texts} DESTINATION .)
  # The skeleton is committed as Shift-JIS with CR LF already: it is used as it stands on Linux
  # too. Its htm/ and cat/ folders go into the zip empty.
  install(FILES docs/catalogue/head.htm docs/catalogue/tail.htm docs/catalogue/make-catalogue.bat
    DESTINATION catalogue)
  install(DIRECTORY DESTINATION catalogue/htm)
  install(DIRECTORY DESTINATION catalogue/cat)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME morivane)
  set(CPACK_PACKAGE_VENDOR "the Morivane authors")
  set(CPACK_PACKAGE_FILE_NAME morivane-${PROJECT_VERSION})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
else()
  include(GNUInstallDirs)
  install(TARGETS morivane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES docs/man/morivane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES docs/man/ja/morivane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
endif()
