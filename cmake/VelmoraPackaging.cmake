# Install rules and the two Debian packages (cpack -G DEB, see scripts/package.sh):
#   velmora-workstation  the four programs and the libraries they load, in /usr/lib/velmora
#                        (each finds its libraries beside it through RUNPATH $ORIGIN, and the
#                        programs find one another and the installation INI in that folder),
#                        launchers in /usr/bin, desktop entries and icons, and the INI's
#                        template in /usr/share/velmora; the site's INI, /etc/velmora/
#                        velmora-install.ini, is the administrator's and no file of the package.
#   velmora-server       the database installer with the SQL it carries and the window-less part
#                        of the core it links, in /usr/lib/velmora-server, the set-up and backup
#                        commands in /usr/sbin, and the systemd units of the daily backup.
# Both carry a copyright file and a changelog; their programs are stripped, the debug symbols
# go to the -dbgsym packages when the build has them (scripts/package.sh builds so). The
# maintainer is the setting VELMORA_PACKAGE_MAINTAINER ("Name <address>").
include(GNUInstallDirs)

set(VELMORA_WS_DIR lib/velmora)
set(VELMORA_SRV_DIR lib/velmora-server)
set(VELMORA_PROGRAMS Velmora Zidar srvsetup Ostrevan)
set(VELMORA_WS_LIBS velmora_core_base velmora_core velmora_app)
foreach(sub workshop claims parts sales reports admin)
  get_target_property(_type velmora_${sub} TYPE)
  if(_type STREQUAL "SHARED_LIBRARY")
    list(APPEND VELMORA_WS_LIBS velmora_${sub})
  endif()
endforeach()

set_target_properties(${VELMORA_PROGRAMS} ${VELMORA_WS_LIBS} velmora-dbinstall PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${VELMORA_PROGRAMS} ${VELMORA_WS_LIBS}
        RUNTIME DESTINATION ${VELMORA_WS_DIR} COMPONENT workstation
        LIBRARY DESTINATION ${VELMORA_WS_DIR} COMPONENT workstation)
install(TARGETS velmora-dbinstall velmora_core_base
        RUNTIME DESTINATION ${VELMORA_SRV_DIR} COMPONENT server
        LIBRARY DESTINATION ${VELMORA_SRV_DIR} COMPONENT server)

# Workstation: the INI's template; the site's copy under /etc is seen by the programs in their
# own folder.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/workstation/velmora-install.ini
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora COMPONENT workstation)
# Links made in the build tree and installed as they are.
set(_links ${CMAKE_BINARY_DIR}/packaging-links)
file(MAKE_DIRECTORY ${_links}/bin)
file(CREATE_LINK /etc/velmora/velmora-install.ini ${_links}/velmora-install.ini SYMBOLIC)
install(FILES ${_links}/velmora-install.ini DESTINATION ${VELMORA_WS_DIR} COMPONENT workstation)
# The CA certificate of the verified connections and the pre-login login's client certificate
# and key, delivered with the INI.
foreach(f velmora-ca.crt velmora-client.crt velmora-client.key)
  file(CREATE_LINK /etc/velmora/${f} ${_links}/${f} SYMBOLIC)
  install(FILES ${_links}/${f} DESTINATION ${VELMORA_WS_DIR} COMPONENT workstation)
endforeach()
foreach(p ${VELMORA_PROGRAMS})
  file(CREATE_LINK ../${VELMORA_WS_DIR}/${p} ${_links}/bin/${p} SYMBOLIC)
  install(FILES ${_links}/bin/${p} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT workstation)
endforeach()
foreach(p velmora zidar ostrevan)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/workstation/${p}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT workstation)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/workstation/${p}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT workstation)
endforeach()

# Server: the commands and the backup's units.
file(CREATE_LINK ../${VELMORA_SRV_DIR}/velmora-dbinstall ${_links}/velmora-dbinstall SYMBOLIC)
install(FILES ${_links}/velmora-dbinstall DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT server)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/server/velmora-server-setup
                 ${CMAKE_SOURCE_DIR}/packaging/server/velmora-backup
        DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT server)
# The maker of the CA and the server certificate, which the set-up calls.
if(EXISTS ${CMAKE_SOURCE_DIR}/scripts/make-server-cert.sh)
  install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/make-server-cert.sh DESTINATION ${VELMORA_SRV_DIR} COMPONENT server)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/server/velmora-backup.service
              ${CMAKE_SOURCE_DIR}/packaging/server/velmora-backup.timer
        DESTINATION lib/systemd/system COMPONENT server)

# Each package's copyright and changelog (compressed as Debian keeps it).
set(VELMORA_PACKAGE_MAINTAINER "" CACHE STRING "Maintainer of the Debian packages: Name <address>")
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog.in ${CMAKE_BINARY_DIR}/packaging-doc/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/packaging-doc/changelog)
foreach(c workstation server)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright ${CMAKE_BINARY_DIR}/packaging-doc/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora-${c} COMPONENT ${c})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "${VELMORA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMORA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# With debug information CPack moves it to the -dbgsym packages and strips the programs itself.
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
else()
  set(CPACK_STRIP_FILES ON)
endif()
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL workstation server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries' package dependencies come from dpkg-shlibdeps; it finds the suite's own
# libraries through their RUNPATH in the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_WORKSTATION_PACKAGE_NAME velmora-workstation)
set(CPACK_COMPONENT_WORKSTATION_DESCRIPTION
    "Velmora workstation programs\nThe main program Velmora, the users and rights program Zidar, the\nconnection set-up srvsetup and the update program Ostrevan.")
# The window system and offscreen plugins, Qt's own Turkish texts and the forms' font.
# adduser makes the group velmora, whose members read the client key.
set(CPACK_DEBIAN_WORKSTATION_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-dejavu-core, adduser")
set(CPACK_DEBIAN_WORKSTATION_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/workstation/debian/postinst
    ${CMAKE_SOURCE_DIR}/packaging/workstation/debian/postrm)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME velmora-server)
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "Velmora database server\nThe database installer with its SQL, and the set-up of the machine's\nPostgreSQL 15 cluster: the database, its certificates and its backups.")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "postgresql-15, pgbackrest, openssl")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/server/debian/postinst
    ${CMAKE_SOURCE_DIR}/packaging/server/debian/prerm ${CMAKE_SOURCE_DIR}/packaging/server/debian/postrm)

include(CPack)
