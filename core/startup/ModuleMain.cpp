#include "core/startup/ModuleMain.h"

#include "core/batch/BatchFiles.h"
#include "core/batch/HiddenDecoys.h"
#include "core/batch/MailAddressFile.h"
#include "core/batch/MailtoRemoval.h"
#include "core/batch/PageFile.h"
#include "core/batch/Progress.h"
#include "core/desktop/Desktop.h"
#include "core/settings/Settings.h"
#include "core/startup/SiteCommands.h"
#include "core/text/AtomicFile.h"
#include "core/text/CodePage.h"
#include "core/text/FileError.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"
#include "core/texts/Language.h"
#include "core/texts/Texts.h"
#include "core/texts/Version.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace ModuleMain {

namespace {

// The reason of a write to standard output that failed, kept for the
// report at the end: a text longer than the stream's buffer is written at
// once, and its failure would otherwise leave only the error mark.
int failedWrite = 0;

void PrintText(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) == EOF && failedWrite == 0)
        failedWrite = errno;
}

struct SwitchName {
    std::u16string_view name;
    Switch value;
};

constexpr SwitchName SwitchNames[] = {
    {u"/B", Switch::Agent},
    {u"/E", Switch::EncodeAddresses},
    {u"/OE", Switch::OcrEncodeAddresses},
    {u"/FE", Switch::EncodePage},
    {u"/OFE", Switch::OcrEncodePage},
    {u"/RM", Switch::RemoveMailto},
    {u"/ORM", Switch::OcrRemoveMailto},
    {u"--help", Switch::Help},
    {u"--version", Switch::Version},
    {u"--check", Switch::Check},
};

// The options a processor switch reads; "/OFE" and "/ORM" read "-S" and do not use it.
std::u16string_view AcceptedOptions(Switch batchSwitch) {
    switch (batchSwitch) {
    case Switch::EncodeAddresses:
        return u"S";
    case Switch::OcrEncodeAddresses:
    case Switch::OcrEncodePage:
    case Switch::OcrRemoveMailto:
        return u"SCT";
    default:
        return u"";
    }
}

std::u16string* OptionValue(BatchArguments& arguments, char16_t option) {
    switch (option) {
    case u'S':
        return &arguments.SettingsFile;
    case u'C':
        return &arguments.DictionaryFile;
    default:
        return &arguments.CustomStringsFile;
    }
}

const char UsageJapanese[] =
    "使い方: Ventle [スイッチ 元ファイル 出力先ファイル [オプション]] | [ファイル]\n"
    "\n"
    "スイッチ:\n"
    "  /E   元 出力先 [-S ファイル]\n"
    "         HTMLファイル中のメールアドレスを変換します。\n"
    "  /OE  元 出力先 [-S ファイル] [-C ファイル] [-T ファイル]\n"
    "         OCR対策を行ってからメールアドレスを変換します。\n"
    "  /FE  元 出力先\n"
    "         ページ全体を変換します（平文のアドレスがないページはそのまま）。\n"
    "  /OFE 元 出力先 [-C ファイル] [-T ファイル]\n"
    "         OCR対策を行ってからページ全体を変換します。\n"
    "  /RM  元 出力先\n"
    "         mailtoリンクを削除してから、メインウィンドウを開きます。\n"
    "  /ORM 元 出力先 [-C ファイル] [-T ファイル]\n"
    "         "
    "mailtoリンクを削除し、リンク文字列にOCR対策を行ってから、メインウィンドウを開きます。\n"
    "  /B   クリップボード監視エージェントを起動します（起動済みなら何もしません）。\n"
    "       /B --quit で起動中のエージェントを終了します（設定は保存されます）。\n"
    "  ファイル  そのHTMLファイルでHTMLリスクチェッカーを開きます。\n"
    "  （なし）  メインウィンドウまたはタスク選択画面を開きます。\n"
    "\n"
    "オプション（続けてファイルのパスを指定します）:\n"
    "  -S  追加の置換を記したカスタム置換ファイル（/E、/OE）\n"
    "  -C  設定の代わりに使うOCR辞書ファイル\n"
    "  -T  OCR対策を行う文字列のファイル（1行に1つ）\n"
    "オプションはスイッチの前にも後にも置けます。「--」から後はすべてファイルです。\n"
    "\n"
    "相対パスの元ファイルは現在のフォルダ、出力先は元ファイルのフォルダを基準にします。\n"
    "出力先は元ファイルと同じでもかまいません。「-"
    "」は元ファイルでは標準入力、出力先では標準出力です。\n"
    "通常のファイルだけを読み書きします。出力先はその隣に作る新しいファイルで置き換えるため、\n"
    "出力先のフォルダに書き込めることが必要です。アクセス権、所有者、拡張属性は保たれます。\n"
    "結果が元ファイルの64倍（少なくとも1MiB）を超えるときは何も書かずに止まります。\n"
    "ファイルのエラーでは終了コード1で終わります。\n"
    "\n"
    "フォルダ: 元にフォルダを指定すると、/E、/OE、/FE、/OFE、/RM、/ORM はその下の\n"
    ".html、.htm、.xhtml ファイルすべてを全コアで処理して終了します:\n"
    "  Ventle /FE public public   public のページをその場で変換します\n"
    "  Ventle /E site out         ページを out に書き、ほかのファイルをコピーします\n"
    "隠しフォルダとフォルダへのリンクは飛ばします。各ファイルは不可分に置き換えるため、\n"
    "中断しても各ファイルは元のままか新しいものです（残った一時ファイルは次の実行で\n"
    "消します）。/FE は平文のアドレスがないページを変更しないので、自分の出力に\n"
    "もう一度実行しても何も変わりません。失敗したファイルは報告し、ほかは続けて\n"
    "処理して終了コード1で終わります。最後に1行の集計を表示します。\n"
    "  --include パターン  一致するファイルも処理します（\"/\"を含むパターンは\n"
    "                      フォルダからのパス、ほかは名前に一致させます）\n"
    "  --exclude パターン  一致するファイルとフォルダを除きます\n"
    "  --hidden            隠しフォルダも処理します\n"
    "  --follow-links      シンボリックリンクをたどります\n"
    "  -j N                N 個のワーカープロセスを使います（既定: コア数）\n"
    "  --no-wait           同じフォルダに別の実行があれば待たずに終了コード1で終わります\n"
    "\n"
    "/E、/OE の出力形式（既定は設定ファイルの値）:\n"
    "  --encode-type N  0 数値、1 名前（なければ数値）、2 混合、3 スクリプト、\n"
    "                   4 スクリプトと混合、5 スクリプトと名前、\n"
    "                   6 参照と隠しおとり（スクリプト不要）、\n"
    "                   7 6 とスクリプトファイル ventlecraft.js\n"
    "  --hex-code N     0 10進数、1 10進数＋メールアドレス内%XX、2 16進数、3 ランダム\n"
    "  --settings FILE  設定を FILE から読みます（すべてのスイッチ）\n"
    "  --seed N         ランダムな形式の別の再現可能な結果を選びます（どのスイッチも\n"
    "                   同じページと設定から同じバイト列を出力します）\n"
    "\n"
    "チェックモード:\n"
    "  Ventle --check [--fix [--dry-run]] [--format text|json|sarif|github|gitlab]\n"
    "                 [--settings ファイル]\n"
    "                 [--min-protection none|weak|strong] [--baseline ファイル]\n"
    "                 [--write-baseline ファイル] [--include パターン] [--exclude パターン] "
    "パス...\n"
    "ページ中の読み取れるメールアドレスを\n"
    "「パス:行:桁: アドレス (where: text | link target | attribute 名前 | comment |\n"
    "script | style)」の形で表示します。終了コード 0: なし、1: あり、\n"
    "2: 使い方またはファイルのエラー。CI では:  Ventle --check public || exit 1\n"
    "公開してよいアドレスはコメントで除外できます: 要素の前に\n"
    "「<!-- ventlecraft: ignore -->」、範囲を「ventlecraft: ignore-start」と\n"
    "「ventlecraft: ignore-end」で囲む、ページ全体は「ventlecraft: ignore-file」。\n"
    "「<!--email_off-->」…「<!--/email_off-->」も同じく除外します。\n"
    "「@」を含むだけの名前（logo@2x.png、pkg@1.2.3）はアドレスとみなしません。\n"
    "ハンドル（@alice@example.social）のアドレス部分はアドレスとして報告します。\n"
    "  --format 形式          sarif（SARIF 2.1.0）、github（注釈）、gitlab\n"
    "                         （コード品質レポート）、json、text（既定）\n"
    "  --min-protection 段階  これより弱い保護のアドレスを報告します: none（平文）、\n"
    "                         weak（文字参照、%XX、\\u0040、data-cfemail）、\n"
    "                         strong（スクリプト形式）。既定は weak\n"
    "  --write-baseline ファイル  現在の報告を指紋で記録して終了コード0で終わります\n"
    "  --baseline ファイル    ファイルにない報告だけを表示します\n"
    "  --fix                 平文のアドレスを /E と同じ規則でその場で保護し（ほかの\n"
    "                        バイトは変えません）、残ったものを報告します\n"
    "  --fix --dry-run       書き込まずに変更を unified diff で表示します\n"
    "\n"
    "プロジェクトファイル: 最初のパスのフォルダかその上のフォルダにある\n"
    ".ventlecraft.ini（最も近いもの）が既定値を与えます。[check] セクションに\n"
    "include、exclude（パターンはカンマ区切り）、min-protection、baseline、format、\n"
    "[encode] セクションに encode-type、hex-code、seed（バッチスイッチ）。\n"
    "コマンドラインの指定が優先します。\n"
    "\n"
    "  --help     この説明を表示します。\n"
    "  --version  バージョンを表示します。\n";

const char UsageEnglish[] =
    "Usage: Ventle [switch source destination [options]] | [file]\n"
    "\n"
    "Switches:\n"
    "  /E   source destination [-S file]\n"
    "         Encodes the mail addresses of an HTML file.\n"
    "  /OE  source destination [-S file] [-C file] [-T file]\n"
    "         Encodes the mail addresses after the OCR defence.\n"
    "  /FE  source destination\n"
    "         Encodes the whole page (one without a plain address stays as it is).\n"
    "  /OFE source destination [-C file] [-T file]\n"
    "         Encodes the whole page after the OCR defence.\n"
    "  /RM  source destination\n"
    "         Removes the mailto links, then opens the main window.\n"
    "  /ORM source destination [-C file] [-T file]\n"
    "         Removes the mailto links, gives their link texts the OCR defence,\n"
    "         then opens the main window.\n"
    "  /B   Starts the clipboard agent (does nothing when one is running).\n"
    "       /B --quit ends the running agent, which saves its settings.\n"
    "  file Opens the HTML risk checker on that HTML file.\n"
    "  (none) Opens the main window or the task selection dialog.\n"
    "\n"
    "Options (each followed by a file path):\n"
    "  -S  custom replacement file with extra replacements to apply (/E, /OE)\n"
    "  -C  OCR dictionary file to use instead of the configured one\n"
    "  -T  file of strings to protect with the OCR defence, one per line\n"
    "Options may stand before or after the switch; every word after \"--\" is a file.\n"
    "\n"
    "A relative source is taken against the current folder, a relative destination\n"
    "against the source's folder; the destination may be the source. \"-\" is standard\n"
    "input as the source and standard output as the destination. Only regular files\n"
    "are read or replaced. The destination is replaced through a new file beside it,\n"
    "so its folder must be writable; its permissions, owner and extended attributes\n"
    "are kept. A result that would exceed 64 times the source (and at least 1 MiB)\n"
    "stops the run with nothing written. A file error ends the run with exit status 1.\n"
    "\n"
    "Folders: with a folder as the source, /E, /OE, /FE, /OFE, /RM and /ORM run on\n"
    "every .html, .htm and .xhtml file below it, on every core, and end:\n"
    "  Ventle /FE public public   encodes the pages of public in place\n"
    "  Ventle /E site out         writes the pages to out and copies the other files\n"
    "Hidden folders and links to folders are skipped. Each file is replaced\n"
    "atomically: an interrupted run leaves every file old or new, and the next run\n"
    "removes what it left. /FE leaves a page without a plain address as it is, so a\n"
    "run on its own output changes nothing. A file that fails is reported, the\n"
    "others still run, and the exit status is 1. One summary line ends the run.\n"
    "  --include GLOB   also process the files that match (a pattern with \"/\"\n"
    "                   matches the path below the folder, others the name)\n"
    "  --exclude GLOB   leave out the files and folders that match\n"
    "  --hidden         enter hidden folders\n"
    "  --follow-links   follow symbolic links\n"
    "  -j N             use N worker processes (default: one per core)\n"
    "  --no-wait        end with status 1 instead of waiting while another run\n"
    "                   writes to the same folder\n"
    "\n"
    "Output form of /E and /OE (default: the settings file's):\n"
    "  --encode-type N  0 numeric, 1 named else numeric, 2 mixed, 3 script,\n"
    "                   4 script and mixed, 5 script and named else numeric,\n"
    "                   6 references and hidden decoys (no script needed),\n"
    "                   7 as 6 with the script file ventlecraft.js\n"
    "  --hex-code N     0 decimal, 1 decimal and %XX in mail addresses,\n"
    "                   2 hexadecimal, 3 random\n"
    "  --settings FILE  read the settings from FILE (every switch)\n"
    "  --seed N         another repeatable draw of the random forms: every switch\n"
    "                   gives the same bytes for the same page and options\n"
    "\n"
    "Check mode:\n"
    "  Ventle --check [--fix [--dry-run]] [--format text|json|sarif|github|gitlab]\n"
    "                 [--settings FILE]\n"
    "                 [--min-protection none|weak|strong] [--baseline FILE]\n"
    "                 [--write-baseline FILE] [--include GLOB] [--exclude GLOB] PATH...\n"
    "Prints every exposed mail address of the pages as\n"
    "\"path:line:column: address (where: text | link target | attribute NAME |\n"
    "comment | script | style)\"; exit status 0: none, 1: addresses found,\n"
    "2: usage or file error. In a CI job:  Ventle --check public || exit 1\n"
    "Addresses meant to be public opt out with a comment: \"<!-- ventlecraft: ignore -->\"\n"
    "before an element, \"ventlecraft: ignore-start\" ... \"ventlecraft: ignore-end\"\n"
    "around a part, \"ventlecraft: ignore-file\" for the whole page; \"<!--email_off-->\"\n"
    "... \"<!--/email_off-->\" count too. Names that only hold an \"@\" (logo@2x.png,\n"
    "pkg@1.2.3) are no addresses; a handle's address (@alice@example.social) is.\n"
    "  --format F            sarif (SARIF 2.1.0), github (annotations), gitlab\n"
    "                        (code-quality report), json, text (default)\n"
    "  --min-protection P    addresses protected less than P are findings: none\n"
    "                        (plain), weak (references, %XX, \\u0040, data-cfemail),\n"
    "                        strong (script forms); default weak\n"
    "  --write-baseline FILE record today's findings by fingerprint and exit 0\n"
    "  --baseline FILE       report only the findings FILE does not hold\n"
    "  --fix                 protect the plain findings in place as /E does (the\n"
    "                        other bytes kept), then report what is left\n"
    "  --fix --dry-run       print the fix as a unified diff instead of writing it\n"
    "\n"
    "Project file: .ventlecraft.ini in the folder of the first path given, or in a\n"
    "folder above it (the nearest wins), gives defaults in two sections: [check]\n"
    "include, exclude (patterns parted by commas), min-protection, baseline, format;\n"
    "[encode] encode-type, hex-code, seed (batch switches). The command line wins.\n"
    "\n"
    "  --help     Shows this text.\n"
    "  --version  Shows the version.\n";

void ReportError(const std::string& message) {
    std::fprintf(stderr, "Ventle: %s\n", message.c_str());
}

int ShowWindow(const Program& program, int argc, char** argv, Window window,
               const std::u16string& riskCheckFile = {}) {
    // An ignored signal stays ignored in the programs a window starts (a
    // browser, a file manager): they get SIGPIPE back as they expect it.
    std::signal(SIGPIPE, SIG_DFL);
    if (program.windows)
        return program.windows(argc, argv, window, riskCheckFile);
    ReportError("this program opens no window; Ventle does (see --help)");
    return SiteCommands::UsageStatus;
}

int InteractiveStart(const Program& program, int argc, char** argv) {
    const bool mainWindow = ReadSettingNumber(Keys::NoShowMenuStartUp) == 1;
    return ShowWindow(program, argc, argv, mainWindow ? Window::Main : Window::Menu);
}

// A page with hidden decoys holds the style block that hides them; a
// Content-Security-Policy that allows no inline style must allow its hash.
// The page itself may be what standard output carries.
void TellStyleBlockHash(const std::u16string& destination) {
    std::fprintf(destination == u"-" ? stderr : stdout,
                 "Ventle: the page's style block needs style-src %s under a "
                 "Content-Security-Policy\n",
                 HiddenDecoys::StyleBlockHashSource().c_str());
}

void RunProcessor(Switch batchSwitch, const BatchArguments& a, const BatchOptions& options) {
    switch (batchSwitch) {
    case Switch::EncodeAddresses:
    case Switch::OcrEncodeAddresses: {
        TerminalProgress progress(TerminalProgress::Unit::Addresses);
        if (EncodeMailAddressesInFile(a.Source, a.Destination, options, progress.Callback()))
            TellStyleBlockHash(a.Destination);
        break;
    }
    case Switch::EncodePage:
    case Switch::OcrEncodePage: {
        // As in a folder run, a page with nothing left to protect stays as
        // it is, so that a run over its own output changes nothing.
        if (a.Source != u"-") {
            const BatchFiles::Paths paths = BatchFiles::Resolve(a.Source, a.Destination);
            if (LeftAsItIsByPageEncoding(ReachableAddressesOfPage(paths.Source),
                                         options.customStringsFile)) {
                BatchFiles::CopyOver(paths);
                break;
            }
        }
        TerminalProgress progress(TerminalProgress::Unit::Bytes);
        EncodePageFile(a.Source, a.Destination, options, progress.Callback());
        break;
    }
    default: {
        TerminalProgress progress(TerminalProgress::Unit::Characters);
        RemoveMailtoLinksInFile(a.Source, a.Destination, options, progress.Callback());
        break;
    }
    }
}

// "/B --quit": the running agent is asked to end, saving its settings.
int StopAgent() {
    if (Desktop::Current().StopAgent())
        return 0;
    std::fputs("Ventle: no clipboard agent is running (or it did not end).\n", stderr);
    return 1;
}

// A destination "-" that fails is standard output failing, unless the source
// is standard input too, whose errors name "-" as well.
bool IsOutputError(const FileError& error, const BatchArguments& arguments) {
    return error.Path() == u"-" && arguments.Destination == u"-" && arguments.Source != u"-";
}

// Runs the processor; the exit status, after an error reported with the file
// it concerns: 1, or 2 when standard output failed. Only the failures of the
// files and the code page, and a page too large for memory, are reported:
// anything else is a fault of the program and ends it as such.
int RunBatch(Switch batchSwitch, const BatchArguments& arguments, const BatchOptions& options) {
    // The errors that do not name a file of their own concern the source.
    const auto source = [&] {
        return Utf::ToUtf8(BatchFiles::Resolve(arguments.Source, arguments.Destination).Source);
    };
    try {
        RunProcessor(batchSwitch, arguments, options);
        return 0;
    } catch (const FileError& error) {
        if (IsOutputError(error, arguments)) {
            ReportError("standard output: " + error.Description());
            return SiteCommands::UsageStatus;
        }
        ReportError(error.what());
    } catch (const CodePage::Error& error) {
        ReportError(source() + ": " + error.what());
    } catch (const std::bad_alloc&) {
        ReportError(source() + ": not enough memory");
    }
    return 1;
}

std::string NameOf(Switch batchSwitch) {
    for (const auto& entry : SwitchNames)
        if (entry.value == batchSwitch)
            return Utf::ToUtf8(entry.name);
    return {};
}

// A processor switch without its source or destination would do nothing and
// look done. A source given but not there is the first fault to tell (a
// FileError); without it the command line is incomplete.
int MissingFiles(Switch batchSwitch, const BatchArguments& arguments) {
    const std::u16string& source = arguments.Source;
    if (!source.empty() && source != u"-" && !SiteCommands::IsFolder(source))
        BatchFiles::RequireReadable(mPath::ResolvePath(source, mPath::CurrentFolder()));
    return SiteCommands::UsageError(NameOf(batchSwitch) + " needs a source and a destination");
}

// A batch switch: a folder run ends the process with its status; a single
// file's run goes on as its switch says.
int BatchStart(const Program& program, int argc, char** argv, Switch batchSwitch,
               const std::vector<std::u16string>& args) {
    // An interrupted run leaves no half-written file beside its destination.
    AtomicFile::RemoveTemporaryFilesOnSignals();
    SiteCommands::Extracted extracted = SiteCommands::Extract(batchSwitch, args);
    if (!extracted.error.empty())
        return SiteCommands::UsageError(extracted.error);
    const BatchArguments arguments = ParseBatchArguments(batchSwitch, extracted.rest);
    if (!arguments.Source.empty()) {
        const std::string error =
            SiteCommands::UseProjectFile(extracted, batchSwitch, arguments.Source);
        if (!error.empty())
            return SiteCommands::UsageError(error);
    }
    BatchOptions options;
    try {
        if (arguments.Source.empty() || arguments.Destination.empty())
            return MissingFiles(batchSwitch, arguments);
        options = SiteCommands::OptionsOf(batchSwitch, arguments, extracted);
    } catch (const FileError& error) {
        ReportError(error.what());
        return 1;
    }
    if (SiteCommands::IsFolder(arguments.Source))
        return SiteCommands::RunFolder(batchSwitch, arguments, extracted, options);
    if (const int status = RunBatch(batchSwitch, arguments, options))
        return status;
    const bool thenInteractive = program.windows && (batchSwitch == Switch::RemoveMailto ||
                                                     batchSwitch == Switch::OcrRemoveMailto);
    return thenInteractive ? InteractiveStart(program, argc, argv) : 0;
}

std::vector<std::u16string> WordsOf(int argc, char** argv) {
    std::vector<std::u16string> words;
    for (int i = 1; i < argc; ++i)
        words.push_back(mPath::FromNative(argv[i]));
    return words;
}

struct Located {
    Switch which = Switch::None;
    // The words without the switch, options before it included.
    std::vector<std::u16string> args;
};

// The switch may follow options, each with its value; a word that is neither
// ends the search, so a page's path is never searched for a switch.
Located LocateSwitch(const std::vector<std::u16string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Switch which = SwitchOf(words[i]);
        if (which != Switch::None) {
            std::vector<std::u16string> args = words;
            args.erase(args.begin() + static_cast<long>(i));
            return {which, std::move(args)};
        }
        const SiteCommands::OptionKind kind = SiteCommands::KindOf(words[i]);
        if (kind == SiteCommands::OptionKind::None)
            break;
        if (kind == SiteCommands::OptionKind::WithValue)
            ++i;
    }
    return {Switch::None, words};
}

std::u16string Joined(const std::vector<std::u16string>& words) {
    std::u16string line;
    for (const auto& word : words)
        line += (line.empty() ? u"" : u" ") + word;
    return line;
}

} // namespace

std::u16string NextToken(const std::u16string& text, std::u16string& rest) {
    if (text.empty())
        return {};
    std::u16string source = text; // rest may be text itself
    if (source[0] == u'"') {
        const size_t q = source.find(u'"', 1);
        if (q == std::u16string::npos) {
            rest = source.substr(1);
            return {};
        }
        rest = q + 1 >= source.size() ? u"" : source.substr(q + 2);
        return source.substr(1, q - 1);
    }
    const size_t b = source.find(u' ');
    if (b == std::u16string::npos || b == source.size() - 1) {
        rest.clear();
        return source;
    }
    rest = source.substr(b + 1);
    return source.substr(0, b);
}

std::u16string StripQuotes(const std::u16string& text) {
    std::u16string result = text;
    if (!result.empty() && result.front() == u'"')
        result.erase(0, 1);
    if (!result.empty() && result.back() == u'"')
        result.pop_back();
    return result;
}

Switch SwitchOf(std::u16string_view firstWord) {
    for (const auto& entry : SwitchNames)
        if (entry.name == firstWord)
            return entry.value;
    return Switch::None;
}

BatchArguments ParseBatchArguments(Switch batchSwitch, const std::vector<std::u16string>& args) {
    BatchArguments arguments;
    std::u16string* const files[] = {&arguments.Source, &arguments.Destination};
    std::size_t filesTaken = 0;
    const std::u16string_view accepted = AcceptedOptions(batchSwitch);
    bool optionsEnded = false;
    for (auto next = args.begin(); next != args.end(); ++next) {
        const std::u16string& word = *next;
        if (!optionsEnded && word == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && word.size() == 2 && word[0] == u'-' &&
                   std::u16string_view(u"SCT").find(word[1]) != std::u16string_view::npos) {
            const std::u16string value = next + 1 == args.end() ? u"" : *++next;
            if (accepted.find(word[1]) != accepted.npos)
                *OptionValue(arguments, word[1]) = value;
        } else if (filesTaken < std::size(files)) {
            *files[filesTaken++] = word;
        }
    }
    return arguments;
}

std::string VersionText() {
    char text[64];
    std::snprintf(text, sizeof text, "%s %d.%02d (Build: %d)", Version::ProductName, Version::Major,
                  Version::Minor, Version::Revision);
    return text;
}

std::string UsageText(bool japanese) {
    return japanese ? UsageJapanese : UsageEnglish;
}

namespace {

int Start(const Program& program, int argc, char** argv) {
    UseSettingsFile(program.settingsName.empty()
                        ? SettingsFilePath()
                        : SettingsFilePath(mPath::AppFolder(), program.settingsName));
    SetIsJapanese(StartsInJapanese());

    std::vector<std::u16string> words = WordsOf(argc, argv);
    if (words.empty())
        return InteractiveStart(program, argc, argv);

    const auto [first, args] = LocateSwitch(words);
    switch (first) {
    case Switch::Help:
        PrintText(UsageText(IsJapanese()));
        return 0;
    case Switch::Version:
        std::printf("%s\n", VersionText().c_str());
        return 0;
    case Switch::Agent:
        if (std::find(args.begin(), args.end(), u"--quit") != args.end())
            return StopAgent();
        if (!program.windows)
            return ShowWindow(program, argc, argv, Window::Agent);
        return Desktop::Current().TakeAgentLock() ? ShowWindow(program, argc, argv, Window::Agent)
                                                  : 0;
    case Switch::Check:
        return SiteCommands::Check(args);
    case Switch::EncodeAddresses:
    case Switch::OcrEncodeAddresses:
    case Switch::EncodePage:
    case Switch::OcrEncodePage:
    case Switch::RemoveMailto:
    case Switch::OcrRemoveMailto:
        return BatchStart(program, argc, argv, first, args);
    case Switch::None:
        break;
    }
    // Without a switch the words are a page's path; "--" before it lets the
    // path begin with "-".
    const bool optionsEnded = words.front() == u"--";
    if (!optionsEnded && SiteCommands::LooksLikeOption(words.front()))
        return SiteCommands::OptionWithoutSwitch(words.front());
    const std::u16string path =
        StripQuotes(Joined({words.begin() + (optionsEnded ? 1 : 0), words.end()}));
    if (mPath::FileExists(path))
        return ShowWindow(program, argc, argv, Window::RiskCheck, path);
    return InteractiveStart(program, argc, argv);
}

} // namespace

Switch SwitchOfCommandLine(int argc, char** argv) {
    return LocateSwitch(WordsOf(argc, argv)).which;
}

int OutputChecked(int status, bool closeOutput) {
    // A failed flush says why; a write that failed before, discarding what
    // it held, leaves only the stream's error mark, and the reason when it
    // was kept.
    const bool flushed = std::fflush(stdout) == 0;
    int error = flushed ? (failedWrite ? failedWrite : EIO) : errno;
    bool failed = !flushed || std::ferror(stdout) != 0;
    if (!failed && closeOutput && std::fclose(stdout) != 0) {
        failed = true;
        error = errno;
    }
    if (!failed)
        return status;
    static bool told = false;
    if (!told)
        ReportError(std::string("standard output: ") + std::strerror(error));
    told = true;
    return SiteCommands::UsageStatus;
}

int Main(int argc, char** argv, const Program& program) {
    // A reader that went away is a failed write to tell, not a silent end
    // (windows take the signal back: ShowWindow).
    std::signal(SIGPIPE, SIG_IGN);
    ScopedDesktop installed(program.desktop);
    return OutputChecked(Start(program, argc, argv), false);
}

} // namespace ModuleMain
