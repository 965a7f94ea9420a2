#include "ui/dialogs/FrmTutrial.h"

#include "ui/common/QtText.h"
#include "ui/common/SafeTextEdit.h"
#include "ui/common/WindowLook.h"

#include <QPushButton>
#include <QVBoxLayout>

using WindowLook::Px;

namespace {

constexpr char16_t tutorial[] =
    u"このソフトウェアは、HTMLファイル上に記載する文字をHTMLファイル専用の文字コード、"
    u"JavaScriptを使用したタグに変換して読み取られにくくするソフトウェアです。\r\n"
    u"変換後のコードは、ブラウザで表示したときには変換前と同じ表示となります。\r\n"
    u"作成されたコードを使用したHTMLファイルはInternet ExplorerやFirefoxといった主要なブラウザで"
    u"表示可能です。\r\n"
    u"\r\n"
    u"特に、インターネット上を巡回してホームページ上に記載されたメールアドレスを収集するプログラム"
    u"対策、｢ < ｣、｢ > ｣などの通常HTML文章では使用できない文字を使用する場合に効力を発揮します。"
    u"\r\n"
    u"\r\n"
    u"HTMLファイルに貼り付けるメール送信タグの作成が簡単に行えるようにもなっています。\r\n"
    u"\r\n"
    u"また、「HTML リスク チェッカー」機能を使用することにより、既に存在するHTMLファイル内に直接"
    u"記載されているメールアドレスを検出して、簡単に安全なコードに修正することもできます。\r\n"
    u"\r\n"
    // The help here is the page beside the program.
    u"もしわからない事がありましたら、ヘルプファイル (Ventle.html)もご覧ください。\r\n";

} // namespace

FrmTutrial::FrmTutrial(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("FrmTutrial"));
    setWindowTitle(QStringLiteral("このソフトについて"));
    Txt = new SafeTextEdit;
    Txt->setObjectName(QStringLiteral("Txt"));
    Txt->setReadOnly(true);
    Txt->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Txt->setMinimumSize(Px(6015), Px(2895));
    QtText::SetText(Txt, tutorial);
    Cmd[0] = new QPushButton(QStringLiteral("OK(&O)"));
    Cmd[0]->setObjectName(QStringLiteral("Cmd(0)"));
    Cmd[0]->setDefault(true);
    Cmd[0]->setMinimumWidth(Px(1335));
    connect(Cmd[0], &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Txt);
    WindowLook::EndWithButtons(layout, {Cmd[0]});
    layout->setSizeConstraint(QLayout::SetFixedSize);
    WindowLook::ApplyFont(this);
}
