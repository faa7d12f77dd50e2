#include "Runtime/Graphics/TextureClassRegistration.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"

void AddTextureClassesToRegistry()
{
    AddImplementedClass(ClassID(Texture), &Texture::RegisterClass, &RegisterClass_Texture);
    AddImplementedClass(ClassID(Texture2D), &Texture2D::RegisterClass, &RegisterClass_Texture2D);
    AddImplementedClass(ClassID(Cubemap), &Cubemap::RegisterClass, &RegisterClass_Cubemap);
}
