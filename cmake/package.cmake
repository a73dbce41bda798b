# What gets installed and released. On POSIX, `cmake --install` puts the two programs and their
# manual pages under the prefix, and the catalogue kit under share/morivane/. The Windows build
# packs, with CPack, one ZIP for desktop users: a folder morivane-<version>/ that is the kit
# itself, ready to use where it is unpacked: morivane-catalogue.exe, a Japanese readme.txt and the
# licence as Windows texts (Shift-JIS, CR LF), head.htm and tail.htm to edit, cat/ for the
# thumbnails, and htm/ for the saved pages with morivane.exe in it, which works in its own folder.
# Beside them the guide that readme.txt names, docs/ja/guide.md, with the English guide and the
# picture it shows, in the same places as in the source, so that its links lead to them; and the
# source itself, as morivane-<version>-src.zip, since there is no address to fetch it from.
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
  # Made at every build: what it holds is the working tree, which no dependency here follows.
  set(source_zip ${release_dir}/morivane-${PROJECT_VERSION}-src.zip)
  add_custom_target(source_zip ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${source_zip}
      -P ${PROJECT_SOURCE_DIR}/cmake/source_zip.cmake
    BYPRODUCTS ${source_zip}
    COMMENT "Writing the source into morivane-${PROJECT_VERSION}-src.zip")

  install(TARGETS morivane RUNTIME DESTINATION htm)
  install(TARGETS morivane-catalogue RUNTIME DESTINATION .)
  install(FILES ${windows_texts} DESTINATION .)
  # head.htm and tail.htm are committed as Shift-JIS with CR LF already (tools/make_texts.cc writes
  # them), and are used as they stand on Linux too. cat/ goes into the zip empty.
  install(FILES docs/catalogue/head.htm docs/catalogue/tail.htm DESTINATION .)
  install(DIRECTORY DESTINATION cat)
  install(FILES docs/ja/guide.md DESTINATION docs/ja)
  install(FILES docs/en/guide.md DESTINATION docs/en)
  install(FILES docs/catalogue.png DESTINATION docs)
  install(FILES ${source_zip} DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME morivane)
  set(CPACK_PACKAGE_VENDOR "the Morivane authors")
  set(CPACK_PACKAGE_FILE_NAME morivane-${PROJECT_VERSION})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
else()
  include(GNUInstallDirs)
  install(TARGETS morivane morivane-catalogue RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES docs/man/morivane.1 docs/man/morivane-catalogue.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES docs/man/ja/morivane.1 docs/man/ja/morivane-catalogue.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
  # The kit, to copy where the pages are to live: head.htm and tail.htm, and the empty htm/ and
  # cat/ folders.
  install(FILES docs/catalogue/head.htm docs/catalogue/tail.htm
    DESTINATION ${CMAKE_INSTALL_DATADIR}/morivane/catalogue)
  install(DIRECTORY DESTINATION ${CMAKE_INSTALL_DATADIR}/morivane/catalogue/htm)
  install(DIRECTORY DESTINATION ${CMAKE_INSTALL_DATADIR}/morivane/catalogue/cat)
endif()
