# System packages that more than one library, tool or test links: the window and input layer (SDL2), the
# font rasterizer (Freetype), the image codecs (PNG, JPEG, Imath) and the build's Python (generated
# binding tables, reference scripts) and the model importer (Assimp: the data-folder writer's model room and
# the tests that read the same models for their references). A package only one library uses is found in
# that library's file.
find_package(SDL2 REQUIRED)
find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Imath REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
