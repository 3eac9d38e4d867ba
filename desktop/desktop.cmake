# The GTK 3 + WebKitGTK 4.1 window, its host commands and its installation.
pkg_check_modules(DESKTOP_LIBS REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 libsecret-1)
add_library(pf_desktop STATIC
            desktop_host.cpp host_commands.cpp host_rules.cpp save_file.cpp secure_store.cpp device_key.cpp
            app_notice.cpp)
target_include_directories(pf_desktop PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/engine)
target_link_libraries(pf_desktop PUBLIC pf_app pf_assets PkgConfig::DESKTOP_LIBS OpenSSL::Crypto PRIVATE pf_warnings)

add_executable(plyforge-desktop main.cpp)
target_link_libraries(plyforge-desktop PRIVATE pf_desktop pf_warnings)

include(GNUInstallDirs)
install(TARGETS plyforge-desktop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES com.plyforge.unfold.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES icons/com.plyforge.unfold.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
