// Cube maps: face-size checks, the six-face upload and its refusal of damaged data, mip rebuilding,
// the stored source-texture list, and the edge smoothing of the twelve cube edges.

#include <gtest/gtest.h>

#include <array>

#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Images/Image.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

namespace
{
// Six float faces of n × n texels with one channel, each texel a distinct value.
struct Faces
{
    int n;
    std::array<std::vector<float>, 6> data;
    CImageSurface surfaces[6];
    explicit Faces(int size, int channels = 1) : n(size)
    {
        for (int f = 0; f < 6; ++f)
        {
            data[f].resize(size_t(size) * size * channels);
            for (size_t i = 0; i < data[f].size(); ++i)
                data[f][i] = float(f * 1000 + int(i));
            surfaces[f] = CImageSurface{size, size, channels, data[f].data()};
        }
    }
    float& At(int face, int x, int y) { return data[face][size_t(y) * n + x]; }
};
} // namespace

TEST(Cubemap, InitTextureWantsSquarePowerOfTwoFaces)
{
    struct Case
    {
        int width, height;
        const char* message;
    };
    const Case cases[] = {
        {64, 32, "Cubemap faces must be square"}, {48, 48, "Texture has non-power of two size"}, {16, 16, nullptr}};
    DeviceScope scope;
    TextureScope objects;
    for (const Case& c : cases)
    {
        Cubemap* cube = objects.Make<Cubemap>();
        LogCapture log;
        EXPECT_EQ(c.message == nullptr, cube->InitTexture(c.width, c.height, kTexFormatRGBA32, 0, 1)) << c.width;
        if (c.message)
        {
            EXPECT_EQ(1, log.Count(c.message));
        }
        else
        {
            EXPECT_EQ(6, cube->GetImageCount());
            EXPECT_EQ(16 * 16 * 4, cube->GetCompleteImageSize());
            EXPECT_EQ(kTexDimCUBE, cube->GetDimension());
        }
    }
}

TEST(Cubemap, UploadSendsSixFacesAndClamps)
{
    DeviceScope scope;
    TextureScope objects;
    Cubemap* cube = objects.Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kInitMipMaps, 6));
    cube->UpdateImageDataDontTouchMipmap();
    ASSERT_EQ(1u, scope.device().uploads.size());
    const UploadCall& u = scope.device().uploads[0];
    EXPECT_EQ(cube->GetTextureID(), u.texture);
    EXPECT_EQ(6 * cube->GetCompleteImageSize(), int(u.data.size()));
    EXPECT_EQ(cube->GetCompleteImageSize(), u.faceDataSize);
    EXPECT_EQ(4, u.width);
    EXPECT_EQ(3, u.mipCount);
    EXPECT_EQ(1u, u.uploadFlags);
    EXPECT_EQ(1, cube->GetWrapMode());
    EXPECT_EQ(kTexDimCUBE, scope.device().params.back().dimension);
}

TEST(Cubemap, DamagedFaceLayoutsAreNotUploaded)
{
    struct Case
    {
        int width, height, imageCount;
        const char* message;
    };
    const Case cases[] = {
        {4, 4, 5, "GetGLWidth() != GetGLHeight() || m_ImageCount != 6"},
        {8, 4, 6, "GetGLWidth() != GetGLHeight() || m_ImageCount != 6"},
        {6, 6, 6, "Cubemap faces must be square and a power of two in size"},
    };
    for (const Case& c : cases)
    {
        DeviceScope scope(0);
        TextureScope objects;
        Cubemap* cube = objects.Make<Cubemap>();
        StoredTexture2D s;
        s.width = c.width;
        s.height = c.height;
        s.imageCount = c.imageCount;
        s.completeImageSize = c.width * c.height * 4;
        s.byteCount = s.completeImageSize * c.imageCount;
        s.imageData.assign(size_t(s.byteCount), 0);
        Bytes b = WriteStoredTexture2D(s, false);
        b.I32(0); // no source textures
        LogCapture log;
        ASSERT_TRUE(ReadObjectBytes(*cube, b.data(), false));
        EXPECT_EQ(c.imageCount, cube->GetImageCount());
        cube->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(1, log.Count(c.message)) << c.width << "x" << c.height << " " << c.imageCount;
        EXPECT_TRUE(scope.device().uploads.empty());
    }
}

// A cube map whose stored data was damaged is emptied when it is read, with the error that says why: its
// upload then sends nothing and says nothing more. A cube map of square faces but none stored is no such
// case: its upload reports the missing texels.
TEST(Cubemap, AnEmptiedDamagedCubemapUploadsNothingSilently)
{
    const struct
    {
        const char* what;
        int height, imageCount;
        const char* message;
    } cases[] = {
        {"damaged", -4, 6, "has damaged data"},
        {"no faces", 4, 0, "No Texture memory available to upload"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DeviceScope scope(0);
        TextureScope objects;
        Cubemap* cube = objects.Make<Cubemap>();
        StoredTexture2D s;
        s.width = 4;
        s.height = c.height;
        s.imageCount = c.imageCount;
        s.completeImageSize = 4 * 4 * 4;
        s.byteCount = s.completeImageSize * c.imageCount;
        s.imageData.assign(size_t(s.byteCount), 0);
        Bytes b = WriteStoredTexture2D(s, false);
        b.I32(0); // no source textures
        LogCapture log;
        ReadObjectBytes(*cube, b.data(), false);
        cube->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(1, log.Count(c.message));
        EXPECT_EQ(1u, log.Messages().size()) << "nothing more";
        EXPECT_TRUE(scope.device().uploads.empty());
    }
}

TEST(Cubemap, RebuildMipMapRefusesCompressedFaces)
{
    DeviceScope scope;
    TextureScope objects;
    Cubemap* cube = objects.Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatDXT1, Texture2D::kInitMipMaps, 6));
    std::memset(cube->GetRawImageData(), 0x5A, 6 * cube->GetCompleteImageSize());
    LogCapture log;
    cube->RebuildMipMap();
    EXPECT_EQ(1, log.Count("Rebuilding mipmaps of compressed textures is not supported"));
    for (int i = 0; i < 6 * cube->GetCompleteImageSize(); ++i)
        ASSERT_EQ(0x5A, cube->GetRawImageData()[i]);
}

TEST(Cubemap, RebuildMipMapFillsEveryFace)
{
    DeviceScope scope;
    TextureScope objects;
    Cubemap* cube = objects.Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(2, 2, kTexFormatAlpha8, Texture2D::kInitMipMaps, 6));
    for (int f = 0; f < 6; ++f)
        std::memset(cube->GetRawImageData() + f * cube->GetCompleteImageSize(), 40 * f, 4);
    cube->RebuildMipMap();
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(40 * f, cube->GetRawImageData()[f * cube->GetCompleteImageSize() + 4]) << f;
}

TEST(Cubemap, SourceTexturesAreStoredAfterTheTextureFields)
{
    DeviceScope scope;
    TextureScope objects;
    Cubemap* cube = objects.Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(1, 1, kTexFormatRGBA32, 0, 6));
    cube->SetSourceTexture(kCubeFacePY, PPtr<Texture2D>(0));
    cube->SetSourceTexture(CubemapFace(6), PPtr<Texture2D>(12)); // outside the list: ignored
    EXPECT_TRUE(cube->GetSourceTexture(CubemapFace(6)).IsNull());
    const std::vector<uint8_t> written = WriteObjectBytes(*cube);

    StoredTexture2D s;
    s.width = s.height = 1;
    s.completeImageSize = 4;
    s.imageCount = 6;
    s.byteCount = 24;
    s.dimension = 2;
    s.name = "";
    s.imageData.assign(24, 0);
    std::memcpy(s.imageData.data(), cube->GetRawImageData(), 24);
    Bytes expected = WriteStoredTexture2D(s, false);
    expected.I32(6);
    for (int i = 0; i < 6; ++i)
        expected.I32(0).I32(0);
    EXPECT_EQ(expected.data(), written);

    Cubemap* copy = objects.Make<Cubemap>();
    ASSERT_TRUE(ReadObjectBytes(*copy, written, false));
    EXPECT_EQ(6, copy->GetImageCount());
    EXPECT_TRUE(copy->GetSourceTexture(kCubeFaceNZ).IsNull());
}

TEST(Cubemap, OneTexelFacesBecomeTheirAverage)
{
    Faces faces(1);
    float sum = 0.0F;
    for (int f = 0; f < 6; ++f)
        sum += faces.At(f, 0, 0);
    FixupCubeEdges(faces.surfaces, kCubeEdgeFixupAverageHermite, 1);
    for (int f = 0; f < 6; ++f)
        EXPECT_FLOAT_EQ(sum / 6.0F, faces.At(f, 0, 0));
}

TEST(Cubemap, TwoTexelFacesAverageOnlyTheirCorners)
{
    Faces faces(2);
    // Cube corner 7 is texel (0, 0) of face 0, (N-1, N-1) of face 2 and (N-1, 0) of face 4.
    const float expected = (0.0F + faces.At(0, 0, 0) + faces.At(2, 1, 1) + faces.At(4, 1, 0)) * 0.33333334F;
    FixupCubeEdges(faces.surfaces, kCubeEdgeFixupAverageHermite, 4);
    EXPECT_FLOAT_EQ(expected, faces.At(0, 0, 0));
    EXPECT_FLOAT_EQ(expected, faces.At(2, 1, 1));
    EXPECT_FLOAT_EQ(expected, faces.At(4, 1, 0));
}

TEST(Cubemap, EdgeTexelsPairWithTheirNeighbourFace)
{
    const int n = 12;
    Faces original(n);
    Faces faces(n);
    FixupCubeEdges(faces.surfaces, kCubeEdgeFixupAverageLinear, 1);
    // Face 0's left edge runs the same way as face 4's right edge.
    EXPECT_FLOAT_EQ((original.At(0, 0, 5) + original.At(4, n - 1, 5)) * 0.5F, faces.At(0, 0, 5));
    EXPECT_FLOAT_EQ(faces.At(0, 0, 5), faces.At(4, n - 1, 5));
    // Face 0's top edge meets face 2's right edge the other way round.
    EXPECT_FLOAT_EQ((original.At(0, 5, 0) + original.At(2, n - 1, n - 1 - 5)) * 0.5F, faces.At(0, 5, 0));
    EXPECT_FLOAT_EQ(faces.At(0, 5, 0), faces.At(2, n - 1, n - 1 - 5));
    // Width 1 leaves the inner texels alone.
    EXPECT_EQ(original.At(0, 1, 5), faces.At(0, 1, 5));
    EXPECT_EQ(original.At(3, 6, 6), faces.At(3, 6, 6));
}

TEST(Cubemap, InwardTexelsMoveTowardTheEdgeAverage)
{
    const int n = 8;
    struct Case
    {
        int type;
        int width;
    };
    const Case cases[] = {{kCubeEdgeFixupPullLinear, 3},
                          {kCubeEdgeFixupPullHermite, 3},
                          {kCubeEdgeFixupAverageLinear, 3},
                          {kCubeEdgeFixupAverageHermite, 3}};
    for (const Case& c : cases)
    {
        Faces original(n);
        Faces faces(n);
        FixupCubeEdges(faces.surfaces, c.type, c.width);
        // Face 1's left edge (edge 0) pairs with face 5's right edge; it is processed after face 0's
        // edges, none of which reaches row 3 of face 1 or face 5.
        const int m = std::min(n / 2, c.width);
        const float p0 = original.At(1, 0, 3), q0 = original.At(5, n - 1, 3);
        const float mid = (p0 + q0) * 0.5F;
        for (int k = 1; k < m; ++k)
        {
            const float x = float(m - k) / float(m);
            const float h = (3.0F - 2.0F * x) * x * x;
            const float w = (c.type == kCubeEdgeFixupPullLinear || c.type == kCubeEdgeFixupAverageLinear) ? x : h;
            const float before = original.At(1, k, 3);
            const float expected =
                c.type <= kCubeEdgeFixupPullHermite ? before - w * (p0 - mid) : before - w * (before - mid);
            EXPECT_FLOAT_EQ(expected, faces.At(1, k, 3)) << c.type << " k " << k;
        }
        EXPECT_EQ(original.At(1, m, 3), faces.At(1, m, 3)) << c.type;
    }

    // A width beyond half the face size acts as half the face size.
    Faces wide(n), half(n), narrower(n);
    FixupCubeEdges(wide.surfaces, kCubeEdgeFixupAverageLinear, 100);
    FixupCubeEdges(half.surfaces, kCubeEdgeFixupAverageLinear, n / 2);
    FixupCubeEdges(narrower.surfaces, kCubeEdgeFixupAverageLinear, n / 2 - 1);
    EXPECT_EQ(half.data, wide.data);
    EXPECT_NE(narrower.data, wide.data);
}

TEST(Cubemap, FixupEdgesNeedsMipMapsAndWritesEveryLevel)
{
    DeviceScope scope;
    TextureScope objects;
    Cubemap* flat = objects.Make<Cubemap>();
    ASSERT_TRUE(flat->InitTexture(4, 4, kTexFormatRGBA32, 0, 6));
    for (int i = 0; i < 6 * flat->GetCompleteImageSize(); ++i)
        flat->GetRawImageData()[i] = uint8_t(i);
    const std::vector<uint8_t> before(flat->GetRawImageData(),
                                      flat->GetRawImageData() + 6 * flat->GetCompleteImageSize());
    flat->FixupEdges(2);
    EXPECT_EQ(before, std::vector<uint8_t>(flat->GetRawImageData(), flat->GetRawImageData() + before.size()));

    Cubemap* cube = objects.Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(2, 2, kTexFormatRGBA32, Texture2D::kInitMipMaps, 6));
    for (int f = 0; f < 6; ++f)
    {
        uint8_t* face = cube->GetRawImageData() + f * cube->GetCompleteImageSize();
        std::memset(face, 0, cube->GetCompleteImageSize());
        face[16] = uint8_t(30 * f); // the 1x1 level, red
    }
    cube->FixupEdges(1);
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(75, cube->GetRawImageData()[f * cube->GetCompleteImageSize() + 16]) << f; // (0+30+...+150)/6

    Cubemap* dxt = objects.Make<Cubemap>();
    ASSERT_TRUE(dxt->InitTexture(4, 4, kTexFormatDXT5, Texture2D::kInitMipMaps, 6));
    LogCapture log;
    dxt->FixupEdges(1);
    EXPECT_EQ(1, log.Count("Can't draw into cubemap"));
}

TEST(Cubemap, TypeTreeNamesEveryStoredField)
{
    DeviceScope scope;
    TextureScope objects;
    Cubemap* cube = objects.Make<Cubemap>();
    TypeTree tree;
    GenerateTypeTree(*cube, tree, kNoTransferInstructionFlags);
    std::string text;
    tree.DebugPrint(text);
    EXPECT_EQ("Base Type:Cubemap ByteSize:-1 MetaFlag:32768\n"
              "\tm_Name Type:string ByteSize:-1 MetaFlag:32769\n"
              "\t\tArray Type:Array ByteSize:-1 MetaFlag:16385 IsArray\n"
              "\t\t\tsize Type:SInt32 ByteSize:4 MetaFlag:1\n"
              "\t\t\tdata Type:char ByteSize:1 MetaFlag:1\n"
              "\tm_Width Type:SInt32 ByteSize:4 MetaFlag:16\n"
              "\tm_Height Type:SInt32 ByteSize:4 MetaFlag:16\n"
              "\tm_CompleteImageSize Type:SInt32 ByteSize:4 MetaFlag:16\n"
              "\tm_TextureFormat Type:SInt32 ByteSize:4 MetaFlag:1\n"
              "\tm_MipMap Type:bool ByteSize:1 MetaFlag:16\n"
              "\tm_IsReadable Type:bool ByteSize:1 MetaFlag:0\n"
              "\tm_ReadAllowed Type:bool ByteSize:1 MetaFlag:16400\n"
              "\tm_ImageCount Type:SInt32 ByteSize:4 MetaFlag:16\n"
              "\tm_TextureDimension Type:SInt32 ByteSize:4 MetaFlag:1\n"
              "\tm_TextureSettings Type:GLTextureSettings ByteSize:16 MetaFlag:0\n"
              "\t\tm_FilterMode Type:SInt32 ByteSize:4 MetaFlag:0\n"
              "\t\tm_Aniso Type:SInt32 ByteSize:4 MetaFlag:0\n"
              "\t\tm_MipBias Type:float ByteSize:4 MetaFlag:0\n"
              "\t\tm_WrapMode Type:SInt32 ByteSize:4 MetaFlag:0\n"
              "\tm_LightmapFormat Type:SInt32 ByteSize:4 MetaFlag:0\n"
              "\tm_ColorSpace Type:SInt32 ByteSize:4 MetaFlag:0\n"
              "\timage data Type:TypelessData ByteSize:-1 MetaFlag:16384 IsArray\n"
              "\t\tsize Type:SInt32 ByteSize:4 MetaFlag:0\n"
              "\t\tdata Type:UInt8 ByteSize:1 MetaFlag:1\n"
              "\tm_SourceTextures Type:vector ByteSize:-1 MetaFlag:16384\n"
              "\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray\n"
              "\t\t\tsize Type:SInt32 ByteSize:4 MetaFlag:0\n"
              "\t\t\tdata Type:PPtr<Texture2D> ByteSize:8 MetaFlag:0\n"
              "\t\t\t\tm_FileID Type:SInt32 ByteSize:4 MetaFlag:1\n"
              "\t\t\t\tm_PathID Type:SInt32 ByteSize:4 MetaFlag:1\n",
              text);
}

TEST(Cubemap, RemappingVisitsOnlyTheSourceTextures)
{
    struct Remapper : GenerateIDFunctor
    {
        std::vector<int> seen;
        int GenerateInstanceID(int id, TransferMetaFlags) override
        {
            seen.push_back(id);
            return id + 100;
        }
    };
    DeviceScope scope;
    TextureScope objects;
    Cubemap* cube = objects.Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(1, 1, kTexFormatRGBA32, 0, 6));
    for (int face = 0; face < 6; ++face)
        cube->SetSourceTexture(CubemapFace(face), PPtr<Texture2D>(2 * face + 2));
    Remapper remapper;
    RemapPPtrTransfer write(kNoTransferInstructionFlags, true);
    write.SetGenerateIDFunctor(&remapper);
    cube->VirtualRedirectTransfer(write);
    EXPECT_EQ((std::vector<int>{2, 4, 6, 8, 10, 12}), remapper.seen);
    EXPECT_EQ(104, cube->GetSourceTexture(kCubeFaceNX).GetInstanceID());
    EXPECT_NE(nullptr, cube->GetRawImageData()); // the pixel data is not touched
}
