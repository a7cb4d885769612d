// The image codecs of stb (Debian's libstb-dev headers), compiled into this library so that it
// builds wherever the headers are, cross builds included. Only the formats the texture chooser
// offers, and PNG, are decoded.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
