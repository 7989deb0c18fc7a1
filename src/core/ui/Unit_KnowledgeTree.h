#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/zGeometry.h"

class TFolder;
class TKnowledge;

// The rules of the knowledge tree that need no widget: what a row shows,
// what the menus allow, where an added reply goes, what a drop does, what
// may be sent, and the entries of the public-list menus.

enum class TNodeKind { nkNone, nkFolder, nkKnowledge, nkSplitter };

// Indices of the tree's image list; file icons are appended after these.
namespace KnowledgeImage {
inline constexpr int None = -1;
inline constexpr int FolderClosed = 0;
inline constexpr int FolderOpen = 1;
inline constexpr int Phrase = 6;
}  // namespace KnowledgeImage

// Indices of the menus' image list.
namespace KnowledgeMenuImage {
inline constexpr int NewFolder = 1;
inline constexpr int SendPhrase = 2;
inline constexpr int SendFile = 3;
inline constexpr int MissingFile = 4;
inline constexpr int AddReply = 5;
}  // namespace KnowledgeMenuImage

// What a row shows. IconFilePath names the file whose type gives the icon;
// when it is empty the row uses ImageIndex.
struct TNodeDisplay {
  std::string Text;
  int ImageIndex = KnowledgeImage::None;
  std::string IconFilePath;
};

using TFileExistsFn = bool (*)(const std::string&);

// The part of a path after its last separator ("\", "/" or ":").
std::string FileNameOfPath(const std::string& APath);

// "name (count)", or "NotFoundFolderID=id" when the folder is gone.
std::string FolderNodeText(const TFolder* AFolder, std::int32_t AFolderID, int AItemCount);
// Line breaks as blanks, cut to 38 GBK bytes less the picture mark
// ("[name]") with "..." when longer, then the mark.
std::string PhraseNodeText(const std::string& APhrase, const std::string& APictureName);
TNodeDisplay KnowledgeNodeDisplay(const TKnowledge* AItem, std::int32_t AKnowledgeID, TFileExistsFn AFileExists);

// The phrase as one line: CR LF, then CR, then LF each become a blank.
std::string OneLine(const std::string& AText);

// Menu rules. "上移" unless the node is the first child, "下移" unless it has
// no next sibling (the splitter counts as one).
struct TMoveMenuState {
  bool UpEnabled = false;
  bool DownEnabled = false;
};
TMoveMenuState MoveMenuState(int AIndexInParent, bool AHasNextSibling);
// "下移" moves an item only over another item, never below the splitter.
bool CanMoveDown(TNodeKind ANode, TNodeKind ANextSibling);

// Where an added reply goes: the folder at Position among the top-level
// nodes, or a new "我的回复" folder when the tree is empty (Create).
struct TTargetFolder {
  int Position = -1;
  bool Create = false;
};
// The frame's own commands fall back to the last folder, the panel's to the
// first. ASelectedFolderPosition: the selected folder, or the parent folder
// of a selected item or splitter.
TTargetFolder TargetFolder(bool AFromFrame, TNodeKind ASelected, int ASelectedFolderPosition, int AFolderCount);
inline constexpr const char* DefaultFolderName = "我的回复";

// Drag and drop inside one tree.
inline constexpr int DragStartDistance = 5;
bool DragStarts(TPoint APress, TPoint ANow);
bool AcceptsDrop(TNodeKind ADragged, TNodeKind ATarget);
enum class TDropAction {
  daNone,
  daFolderBefore,     // the dragged folder goes before the target folder
  daItemToFolderEnd,  // the item becomes the target folder's last item
  daItemBefore,       // the item goes before the target item
};
// ATargetFollowsDragged: the target is the sibling right after the dragged
// node. ATargetIsOwnFolder: an item dropped on the folder it is in.
TDropAction DecideDrop(TNodeKind ADragged, TNodeKind ATarget, bool ATargetIsDragged, bool ATargetFollowsDragged,
                       bool ATargetIsOwnFolder);

// Sending a file. WeChat takes files up to 20,000,000 bytes and no empty
// ones; others take any file that exists.
inline constexpr std::uint64_t WeChatMaxFileBytes = 20000000;
inline constexpr const char* HintFileMissing = "发送失败，文件不存在！";
inline constexpr const char* HintWeChatTooLarge = "微信传文件必须小于20M！";
inline constexpr const char* HintWeChatEmpty = "微信不能发送空文件！";
// A file list pasted into a web page uploads nothing.
inline constexpr const char* HintChatTakesNoFiles = "这个聊天窗口不能粘贴文件，没有发送。请用它自己的上传按钮。";
// "" when the file may go, else the hint to show.
std::string SendFileRefusal(bool AExists, bool AIsWeChat, std::uint64_t ASize);

// Stored picture and file paths fit a column of 500 characters; a longer one
// is refused, never cut (a cut path names no file).
inline constexpr int MaxStoredPathLength = 500;
bool PathFitsColumn(const std::string& APath);
std::string PathTooLongText(const std::string& APath);

// Where the attachment dialog opens: drive D when there is one, else the
// agent's documents folder, else the home folder.
std::string AttachmentStartFolder(bool AHasDriveD, const std::string& ADocumentsFolder, const std::string& AHomeFolder);

// The public-list menus.
enum class TPublicListKind { plPhrases, plImages, plAttachments };
struct TPublicMenuEntry {
  bool IsSeparator = false;
  std::string Caption;
  std::string Line;  // the stored line behind the entry
  bool FileMissing = false;
};
// Lines of a list text: later repeats dropped (ASCII case ignored), runs of
// blank lines made one, blank lines at both ends dropped.
std::vector<std::string> CleanPublicListLines(const std::string& AListText);
std::vector<TPublicMenuEntry> PublicMenuEntries(const std::string& AListText, TPublicListKind AKind,
                                                TFileExistsFn AFileExists);
// The text a phrase entry sends: "#13#10" as line breaks.
std::string PublicPhraseToSend(const std::string& ALine);

// The board sub-menus of move and copy: one entry per board in list order.
struct TBoardMenuEntry {
  std::int32_t BoardID = 0;
  std::string Caption;
  bool IsCurrent = false;  // checked and disabled
};
std::vector<TBoardMenuEntry> BoardMenuEntries(std::int32_t ACurrentBoardID);
