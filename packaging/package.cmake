# What `cpack -G DEB` (run in the build folder) puts in the Debian package:
# the three programs, a man page each, the renderer that draws fairquill's
# PDFs, the README and the demo league.
include(GNUInstallDirs)

foreach(program fairquill fairquill-data qvlmend)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# The renderer is fairquill's own helper, not a command: it goes where
# fairquill looks for it (reports/CMakeLists.txt), /usr/libexec/fairquill.
if(TARGET fairquill-pdf)
  install(TARGETS fairquill-pdf RUNTIME DESTINATION ${FQ_RENDERER_INSTALL_DIR})
endif()

# Man pages go in compressed, as Debian keeps them.
set(fq_man_pages)
foreach(page fairquill.1 fairquill-data.1 qvlmend.1)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/${page} > ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${page} VERBATIM)
  list(APPEND fq_man_pages ${out})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${fq_man_pages})
install(FILES ${fq_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/fairquill/demo
        FILES_MATCHING PATTERN "*.csv" PATTERN "*.dat")
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/demo-setup.sh
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fairquill/demo RENAME setup.sh)

set(CPACK_PACKAGE_NAME fairquill)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "FAIRQUILL maintainers <fairquill@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "league secretary's program for a season-long fantasy golf league")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Keeps the golfers of three tours, the season's schedule, \
one league and its teams, scores the teams every week and prints the weekly report, with \
every print job also kept as a PDF. A full-screen 80x25 terminal program.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The PDFs are drawn in this type.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
