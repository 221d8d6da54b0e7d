# The audio devices of the media system play and capture through PortAudio 19.
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
target_link_libraries(vesk PUBLIC PkgConfig::PORTAUDIO)
# ALSA itself, to keep its probe of devices the machine lacks off the error stream.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
target_link_libraries(vesk PRIVATE PkgConfig::ALSA)
