# The product's version: the plug-in's version record carries it (the About box shows it). Projects that build
# the resources from elsewhere (the fuzz targets) include this file too.
set(KESTROVA_VERSION 1.0.0.0)
