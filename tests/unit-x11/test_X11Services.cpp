// The X11 backend's pieces that need no X server: desktop entries, the
// single-instance lock, disk space, and the picture conversion.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "platform/x11/zPicture_X11.h"
#include "platform/x11/zSystemServices_X11.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are; a file that cannot be opened gives "".
std::string ReadAll(const fs::path& APath) {
  std::ifstream In(APath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// Points the XDG folders into a temporary home for the test.
class XdgTest : public ::testing::Test {
 protected:
  XdgTest() {
    // The value is copied into a string because the setenv below may invalidate what getenv
    // returned. System was built before this body runs, so the tests rely on it looking up the
    // folder when a method is called.
    Saved = std::getenv("XDG_CONFIG_HOME") ? std::optional<std::string>(std::getenv("XDG_CONFIG_HOME")) : std::nullopt;
    setenv("XDG_CONFIG_HOME", (Temp.Path() / "config").c_str(), 1);
  }
  ~XdgTest() override {
    if (Saved)
      setenv("XDG_CONFIG_HOME", Saved->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  TTempDir Temp;
  TSystemServices_X11 System{nullptr};
  std::optional<std::string> Saved;
};

// Sends arguments through both layers of escaping and back: ExecLine writes them, EntryValue
// undoes the escapes of a string value, and ParseExecLine undoes the quoting and the doubled
// percent signs. The cases hold blanks, quotes, backslashes, a tab and shell signs, all of which
// must survive.
TEST(DesktopEntry, ExecLinesGiveBackTheirArguments) {
  const std::vector<std::vector<std::string>> Cases = {
      {"/opt/quillet/quillet"},
      {"/home/客服/我的 程序/quillet"},
      {"/a/b\"c/$HOME/`x`/d\\e", "--flag", "100%"},
      {"/tab\there", "semi;colon&amp|pipe"},
  };
  for (const auto& Arguments : Cases) {
    const std::string Line = xdg::ExecLine(Arguments);
    // A raw line break would end the Exec key in the middle of the value.
    EXPECT_EQ(Line.find('\n'), std::string::npos);
    // Written into a file and read back by the entry rules, as a launcher would.
    const auto Value = xdg::EntryValue("[Desktop Entry]\nExec=" + Line + "\n", "Exec");
    ASSERT_TRUE(Value);
    EXPECT_EQ(xdg::ParseExecLine(*Value), Arguments) << Line;
  }
}

TEST(DesktopEntry, ExecLineQuotesAndEscapesAsTheFormatSays) {
  EXPECT_EQ(xdg::ExecLine({"/a b/c"}), "\"/a b/c\"");
  // The quote escape doubles again as a string value.
  EXPECT_EQ(xdg::ExecLine({"/a\\b"}), "\"/a\\\\\\\\b\"");
  // A single % would start a field code, so a literal one is doubled: /50% becomes /50%%.
  EXPECT_EQ(xdg::ExecLine({"/50%"}), "\"/50%%\"");
}

TEST(DesktopEntry, FieldCodesAndOtherGroupsAreLeftOut) {
  // %U is a field code and drops out without leaving an empty argument, while %%y is a literal
  // percent sign and gives %y.
  EXPECT_EQ(xdg::ParseExecLine("quillet %U --x %%y"), (std::vector<std::string>{"quillet", "--x", "%y"}));
  // Two decoys stand before the right line: the same key in another group and one in a comment.
  // The right line has blanks around its equals sign, which must not end up in the value.
  const std::string File = "[Other]\nExec=wrong\n[Desktop Entry]\n# Exec=comment\nName=Q\nExec = right\n";
  EXPECT_EQ(xdg::EntryValue(File, "Exec"), "right");
  // An absent key gives nullopt, which keeps it apart from a key with an empty value.
  EXPECT_EQ(xdg::EntryValue(File, "Hidden"), std::nullopt);
}

TEST(DesktopEntry, WindowsCommandLinesSplitAtBlanksOutsideQuotes) {
  // The quotes keep the blank in the first argument and are removed. The two blanks before y count
  // as one gap, so no empty argument appears there.
  EXPECT_EQ(xdg::SplitCommandLine("\"/my dir/q\" /x  y"), (std::vector<std::string>{"/my dir/q", "/x", "y"}));
  // An empty pair of quotes does count as an argument, an empty one.
  EXPECT_EQ(xdg::SplitCommandLine("\"\""), (std::vector<std::string>{""}));
}

TEST(DesktopEntry, FileAddressesArePercentEncoded) {
  // Encoding works on the UTF-8 bytes, so 报 becomes %E6%8A%A5. The blank, # and comma are encoded
  // too, while slashes, digits and the dot stay as they are.
  EXPECT_EQ(xdg::FileUri("/tmp/报价 单#1,2.pdf"), "file:///tmp/%E6%8A%A5%E4%BB%B7%20%E5%8D%95%231%2C2.pdf");
}

TEST_F(XdgTest, AutostartEntryRoundTripsAndIsRecognisedAsOurs) {
  const std::string Exe = "/home/agent/我的 程序/quillet";
  EXPECT_EQ(System.ReadAutostartEntry("VantormQuillet"), std::nullopt);
  // The command goes in with its quotes; the path has a blank and would otherwise read as two
  // arguments.
  ASSERT_TRUE(System.WriteAutostartEntry("VantormQuillet", "\"" + Exe + "\""));
  const fs::path File = Temp.Path() / "config" / "autostart" / "VantormQuillet.desktop";
  EXPECT_NE(ReadAll(File).find("Exec=\"/home/agent/我的 程序/quillet\"\n"), std::string::npos);
  // The command comes back quoted just as it was written, so a caller can compare the two texts.
  EXPECT_EQ(System.ReadAutostartEntry("VantormQuillet"), "\"" + Exe + "\"");
  ASSERT_TRUE(System.DeleteAutostartEntry("VantormQuillet"));
  EXPECT_EQ(System.ReadAutostartEntry("VantormQuillet"), std::nullopt);
  // Deleting an entry that is already gone reports false.
  EXPECT_FALSE(System.DeleteAutostartEntry("VantormQuillet"));
}

TEST_F(XdgTest, AHiddenEntryIsADeletedOneAndNamesStayInTheFolder) {
  // Nothing has been written through System yet in this test, so the autostart folder has to be
  // made by hand.
  fs::create_directories(Temp.Path() / "config" / "autostart");
  std::ofstream(Temp.Path() / "config" / "autostart" / "Q.desktop") << "[Desktop Entry]\nExec=/q\nHidden=true\n";
  EXPECT_EQ(System.ReadAutostartEntry("Q"), std::nullopt);
  // The name becomes part of a file name. "../evil" and "a/b" would lead out of the folder, ""
  // would leave just the ending, and ".hidden" would make a hidden file; all four are refused.
  for (const char* Name : {"../evil", "", ".hidden", "a/b"})
    EXPECT_FALSE(System.WriteAutostartEntry(Name, "/q")) << Name;
}

TEST_F(XdgTest, ShortcutIsAnExecutableDesktopEntry) {
  const fs::path Link = Temp.Path() / "Desktop" / "Vantorm客服聊天助手.desktop";
  // The Desktop folder does not exist yet, so CreateShortcut has to make it. The Name key comes
  // from the file name without its ending, and the Path key from the third argument.
  ASSERT_TRUE(System.CreateShortcut(Link.string(), "/opt/q q/quillet", "/opt/q q"));
  const std::string Text = ReadAll(Link);
  EXPECT_NE(Text.find("Name=Vantorm客服聊天助手\n"), std::string::npos);
  EXPECT_NE(Text.find("Exec=\"/opt/q q/quillet\"\n"), std::string::npos);
  EXPECT_NE(Text.find("Path=/opt/q q\n"), std::string::npos);
  struct stat Info {};
  ASSERT_EQ(stat(Link.c_str(), &Info), 0);
  EXPECT_NE(Info.st_mode & S_IXUSR, 0u);
}

TEST_F(XdgTest, DesktopFolderFollowsTheUserDirsFile) {
  const char* Home = std::getenv("HOME");
  fs::create_directories(Temp.Path() / "config");
  // The file holds the literal text $HOME, as user-dirs.dirs does; the lookup has to put the
  // variable's value in its place. The folder comes back with a slash at the end.
  std::ofstream(Temp.Path() / "config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n";
  EXPECT_EQ(System.DesktopFolder(), std::string(Home ? Home : "/") + "/桌面/");
}

TEST_F(XdgTest, OnlyOneInstanceHoldsTheLock) {
  // Keeps the lock in the test's own folder, so that a running program or another test cannot hold
  // it.
  setenv("XDG_RUNTIME_DIR", Temp.Path().c_str(), 1);
  auto First = System.TryLockSingleInstance("vtm_Quillet_exe");
  ASSERT_NE(First, nullptr);
  // The second try fails although it comes from the same process: the lock belongs to the object
  // First holds, not to the process.
  EXPECT_EQ(System.TryLockSingleInstance("vtm_Quillet_exe"), nullptr);
  // Another name is another lock. The returned object is a temporary, so that lock is gone again
  // after this statement.
  EXPECT_NE(System.TryLockSingleInstance("other"), nullptr);
  First.reset();
  EXPECT_NE(System.TryLockSingleInstance("vtm_Quillet_exe"), nullptr);
  unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(XdgTest, FreeSpaceOfAFolderNotMadeYetIsItsParentsDisk) {
  const auto Here = System.FreeDiskSpace(Temp.Path().string());
  ASSERT_TRUE(Here);
  EXPECT_GT(*Here, 0u);
  // Two levels do not exist here, so looking at the direct parent would not be enough; the search
  // has to climb to Temp.
  EXPECT_TRUE(System.FreeDiskSpace((Temp.Path() / "not" / "yet").string()));
  EXPECT_EQ(System.FreeDiskSpace(""), std::nullopt);
}

TEST_F(XdgTest, AddressesWithoutASchemeAreNotOpened) {
  // "-x:y" has a colon but starts with a dash, so a program could take it for an option;
  // ":nothing" has a colon with no scheme before it. The other three have no colon at all.
  for (const char* Url : {"", "--help", "-x:y", "www.example.com", ":nothing"})
    EXPECT_FALSE(System.OpenAddress(Url)) << Url;
}

// ------------------------------------------------------------------ pictures

void WriteBytes(const fs::path& APath, const std::vector<std::uint8_t>& ABytes) {
  // The stream is a temporary and closes at the end of the statement, so the file is complete when
  // the caller goes on to read it.
  std::ofstream(APath, std::ios::binary)
      .write(reinterpret_cast<const char*>(ABytes.data()), static_cast<std::streamsize>(ABytes.size()));
}

// Low byte first, as bitmap files want it on any machine: 0x11223344 becomes 44 33 22 11.
void Put32(std::vector<std::uint8_t>& B, std::uint32_t V) {
  for (int i = 0; i < 4; ++i) B.push_back(static_cast<std::uint8_t>(V >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& B, std::uint16_t V) {
  B.push_back(static_cast<std::uint8_t>(V));
  B.push_back(static_cast<std::uint8_t>(V >> 8));
}

// A 2x2 bitmap: top row red, green; bottom row blue, half-transparent black.
std::vector<std::uint8_t> Bitmap(int ABits, bool ATopDown) {
  // The pixel rows are built before the headers, because the headers hold sizes that depend on
  // them.
  std::vector<std::uint8_t> Rows;
  // Pixels are 0xAARRGGBB. The alpha byte reaches the file at 32 bits only.
  const std::uint32_t Top[2] = {0x80FF0000u, 0xFF00FF00u};
  const std::uint32_t Bottom[2] = {0xFF0000FFu, 0x80000000u};
  // A bitmap stores its bottom row first unless its height is negative, so the order here must
  // agree with the sign of the height written below.
  const std::uint32_t* Order[2] = {ATopDown ? Top : Bottom, ATopDown ? Bottom : Top};
  std::vector<std::uint32_t> Palette = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x000000u};
  for (const std::uint32_t* Row : Order) {
    std::vector<std::uint8_t> Line;
    for (int X = 0; X < 2; ++X) {
      const std::uint32_t P = Row[X];
      if (ABits == 32) {
        Put32(Line, P);
      } else if (ABits == 24) {
        Line.push_back(static_cast<std::uint8_t>(P));
        Line.push_back(static_cast<std::uint8_t>(P >> 8));
        Line.push_back(static_cast<std::uint8_t>(P >> 16));
      } else {
        // With 8 bits a pixel is its place in the palette. Alpha is masked off for the search:
        // 0x80FF0000 matches 0xFF0000 and gives index 0.
        for (std::size_t i = 0; i < Palette.size(); ++i)
          if (Palette[i] == (P & 0xFFFFFFu)) Line.push_back(static_cast<std::uint8_t>(i));
      }
    }
    while (Line.size() % 4 != 0) Line.push_back(0);
    // Line is now a multiple of 4 bytes long, as the format demands: 6 bytes become 8 at 24 bits,
    // 2 become 4 at 8 bits, and 8 stay 8 at 32 bits.
    Rows.insert(Rows.end(), Line.begin(), Line.end());
  }
  const bool Masks = ABits == 32;
  const std::uint32_t PaletteBytes = ABits == 8 ? 4 * 4 : 0;
  // With an alpha mask the header is the 56-byte one that holds the masks.
  const std::uint32_t HeaderSize = Masks ? 56 : 40;
  // The pixels start after the 14-byte file header, the picture header and the palette: 14 + 40 =
  // 54 at 24 bits, 14 + 40 + 16 = 70 at 8 bits, and 14 + 56 = 70 at 32 bits.
  const std::uint32_t DataAt = 14 + HeaderSize + PaletteBytes;
  std::vector<std::uint8_t> B = {'B', 'M'};
  Put32(B, DataAt + static_cast<std::uint32_t>(Rows.size()));
  Put32(B, 0);
  Put32(B, DataAt);
  Put32(B, HeaderSize);
  Put32(B, 2);
  Put32(B, static_cast<std::uint32_t>(ATopDown ? -2 : 2));
  Put16(B, 1);
  Put16(B, static_cast<std::uint16_t>(ABits));
  // Compression 3 says that the colour masks follow; 0 is plain uncompressed data.
  Put32(B, Masks ? 3 : 0);
  Put32(B, static_cast<std::uint32_t>(Rows.size()));
  Put32(B, 2835);
  Put32(B, 2835);
  // Four colours used. A 0 here would stand for a full palette of 256 at 8 bits, and the pixels
  // would not start where DataAt says.
  Put32(B, ABits == 8 ? 4 : 0);
  Put32(B, 0);
  if (Masks) {
    // Red, green, blue, then alpha. They match the 0xAARRGGBB values that Put32 wrote for the
    // pixels.
    Put32(B, 0x00FF0000u);
    Put32(B, 0x0000FF00u);
    Put32(B, 0x000000FFu);
    Put32(B, 0xFF000000u);
  }
  if (ABits == 8)
    for (std::uint32_t C : Palette) Put32(B, C);
  B.insert(B.end(), Rows.begin(), Rows.end());
  return B;
}

std::vector<std::uint8_t> PixelAt(const TRgbaPicture& P, int X, int Y) {
  // Four bytes a pixel, row after row: in a picture 2 wide, (1, 0) starts at byte 4 and (0, 1) at
  // byte 8. X and Y must lie inside the picture, as nothing checks them here.
  const std::size_t At = (static_cast<std::size_t>(Y) * P.Width + X) * 4;
  return {P.Pixels[At], P.Pixels[At + 1], P.Pixels[At + 2], P.Pixels[At + 3]};
}

TEST(Picture, BitmapsOfEachDepthAndDirectionDecode) {
  TTempDir Temp;
  struct TCase {
    int Bits;
    bool TopDown;
    // Just the 32-bit case carries alpha, so its top left pixel keeps 0x80; the other depths must
    // come out opaque.
    std::uint8_t TopLeftAlpha;
  };
  for (const TCase C : {TCase{24, false, 255}, TCase{24, true, 255}, TCase{32, false, 0x80}, TCase{8, false, 255}}) {
    const fs::path File = Temp.Path() / ("p" + std::to_string(C.Bits) + (C.TopDown ? "t" : "b") + ".bmp");
    WriteBytes(File, Bitmap(C.Bits, C.TopDown));
    const auto P = DecodePictureFile(File.string());
    ASSERT_TRUE(P) << C.Bits;
    ASSERT_EQ(P->Width, 2);
    ASSERT_EQ(P->Height, 2);
    EXPECT_EQ(PixelAt(*P, 0, 0), (std::vector<std::uint8_t>{255, 0, 0, C.TopLeftAlpha})) << C.Bits << C.TopDown;
    EXPECT_EQ(PixelAt(*P, 1, 0), (std::vector<std::uint8_t>{0, 255, 0, 255})) << C.Bits << C.TopDown;
    EXPECT_EQ(PixelAt(*P, 0, 1), (std::vector<std::uint8_t>{0, 0, 255, 255})) << C.Bits << C.TopDown;
  }
}

TEST(Picture, TransparentPartsTurnWhiteAndTheResultIsAPng) {
  TTempDir Temp;
  TRgbaPicture Source;
  Source.Width = 2;
  Source.Height = 1;
  // One fully transparent black pixel and one black pixel at alpha 128.
  Source.Pixels = {0, 0, 0, 0, 0, 0, 0, 128};
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  Image.width = 2;
  Image.height = 1;
  Image.format = PNG_FORMAT_RGBA;
  const fs::path File = Temp.Path() / "alpha.PNG";  // capitals: still a PNG
  ASSERT_TRUE(png_image_write_to_file(&Image, File.c_str(), 0, Source.Pixels.data(), 0, nullptr));
  const auto Png = DecodePictureToPng(File.string());
  ASSERT_TRUE(Png);
  ASSERT_GE(Png->size(), 8u);
  EXPECT_EQ(std::memcmp(Png->data(), "\x89PNG", 4), 0);
  png_image Back{};
  Back.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&Back, Png->data(), Png->size()));
  // The read has just filled in the file's own format; asking for RGBA instead has libpng convert.
  // PNG_IMAGE_SIZE depends on it, so it must be set before the buffer is sized, here to 2 * 1 * 4
  // = 8 bytes.
  Back.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> Pixels(PNG_IMAGE_SIZE(Back));
  ASSERT_TRUE(png_image_finish_read(&Back, nullptr, Pixels.data(), 0, nullptr));
  // Over white, alpha 0 leaves 255, and black at alpha 128 leaves 255 - 128 = 127. Both pixels end
  // up opaque.
  EXPECT_EQ(Pixels, (std::vector<std::uint8_t>{255, 255, 255, 255, 127, 127, 127, 255}));
}

TEST(Picture, MissingBrokenOrForeignFilesGiveNothing) {
  TTempDir Temp;
  EXPECT_FALSE(DecodePictureFile((Temp.Path() / "none.png").string()));
  WriteBytes(Temp.Path() / "broken.png", {1, 2, 3});
  EXPECT_FALSE(DecodePictureFile((Temp.Path() / "broken.png").string()));
  // These bytes are a valid JPEG start, and the GIF case below has a valid signature, so the
  // decoders get past the first check and have to fail on the cut-off rest.
  WriteBytes(Temp.Path() / "broken.jpg", {0xFF, 0xD8, 0xFF, 0});
  EXPECT_FALSE(DecodePictureFile((Temp.Path() / "broken.jpg").string()));
  WriteBytes(Temp.Path() / "broken.gif", {'G', 'I', 'F', '8', '9', 'a'});
  EXPECT_FALSE(DecodePictureFile((Temp.Path() / "broken.gif").string()));
  // Any other extension is tried as a bitmap.
  WriteBytes(Temp.Path() / "picture.dat", Bitmap(24, false));
  EXPECT_TRUE(DecodePictureFile((Temp.Path() / "picture.dat").string()));
  WriteBytes(Temp.Path() / "text.txt", {'h', 'i'});
  // Falls under the same rule as picture.dat, but its bytes do not start like a bitmap.
  EXPECT_FALSE(DecodePictureFile((Temp.Path() / "text.txt").string()));
}

}  // namespace
