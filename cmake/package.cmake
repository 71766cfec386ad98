# `make package`: a Debian package of what `cmake --install` puts under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "vorl developers <vorl@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line client for Forgejo and Gitea forges")
set(CPACK_PACKAGE_DESCRIPTION
    "vorl works with the issues, pull requests, labels and milestones of the Forgejo or Gitea\n"
    "repository of the current git working tree, with server-wide listings on registered\n"
    "instances, through the forge's REST API over HTTPS. Tokens come from git's own\n"
    "configuration and credential helpers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION vcs)
# libcurl is loaded at the first request (dlopen), so no linker-based scan would find it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, zlib1g, libcurl4, libjq1, git")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "man-db, bash-completion")
set(CPACK_STRIP_FILES ON)
include(CPack)
