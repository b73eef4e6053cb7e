# Run by cpack once the packages are made (CPACK_POST_BUILD_SCRIPTS): their
# ar members take the mode 0644, whatever the builder's umask.
execute_process(COMMAND "${CPACK_VELLIR_PYTHON}" "${CPACK_VELLIR_SOURCE_DIR}/cmake/deb_member_modes.py"
                        ${CPACK_PACKAGE_FILES} COMMAND_ERROR_IS_FATAL ANY)
