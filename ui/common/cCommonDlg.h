#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

class QWidget;

// The file open and save dialogs of the windows. A window sets the owner, the
// filter and the title, shows the dialog and reads Filename back: an empty
// Filename after the call means that no file was chosen. Unless told
// otherwise, a dialog opens in the folder of the last file chosen. A test answers the
// dialogs in advance through Presets.
class cCommonDlg {
public:
    cCommonDlg();

    QWidget* Form() const { return form_; }
    void Form(QWidget* owner) { form_ = owner; }
    // Pairs of description and pattern, every element separated by "|";
    // one pattern element may list several patterns separated by ";".
    const std::u16string& Filter() const { return filter_; }
    void Filter(const std::u16string& filter) { filter_ = filter; }
    const std::u16string& DialogTitle() const { return title_; }
    void DialogTitle(const std::u16string& title) { title_ = title; }
    const std::u16string& InitDir() const { return initDir_; }
    void InitDir(const std::u16string& folder) { initDir_ = folder; }
    const std::u16string& Filename() const { return filename_; }
    void Filename(const std::u16string& path) { filename_ = path; }
    const std::u16string& FileTitle() const { return fileTitle_; }
    int32_t FilterIndex() const { return filterIndex_; }
    void FilterIndex(int32_t index) { filterIndex_ = index; }
    const std::u16string& DefaultExt() const { return defaultExt_; }
    void DefaultExt(const std::u16string& ext) { defaultExt_ = ext; }
    // Room for the chosen path in characters, terminator included.
    int32_t MaxFileSize() const { return maxFileSize_; }
    void MaxFileSize(int32_t size) { maxFileSize_ = size; }
    int32_t flags() const { return flags_; }
    void flags(int32_t value) { flags_ = value; }
    bool CancelError() const { return cancelError_; }
    void CancelError(bool value) { cancelError_ = value; }
    bool CancelButton() const { return cancelButton_; }
    // Set when the dialog could not return the choice (a path too long for MaxFileSize).
    int32_t ErrNumber() const { return errNumber_; }

    // The open dialog also takes the name of a file that does not exist yet.
    bool AnyFile() const { return anyFile_; }
    void AnyFile(bool any) { anyFile_ = any; }

    void ShowOpen();
    void ShowSave();

    // Qt's form of a "desc|pattern;pattern|..." filter: "desc (pattern pattern)"
    // each; a description that ends in its own patterns keeps them, in Qt's form.
    static QStringList QtFilters(const std::u16string& filter);
    // The extension of a Qt filter's first pattern ("txt" for "*.txt"); empty for "*.*".
    static QString SuffixOf(const QString& qtFilter);

private:
    void Show(bool save);
    void Accept(const QString& path);
    void Cancel();

    QWidget* form_ = nullptr;
    std::u16string filter_ = u"All Files (*.*)|*.*";
    std::u16string title_ = u"Open File";
    std::u16string initDir_;
    std::u16string filename_;
    std::u16string fileTitle_;
    int32_t filterIndex_ = 0;
    std::u16string defaultExt_;
    int32_t maxFileSize_ = 255;
    int32_t flags_ = 0;
    bool cancelError_ = false;
    bool anyFile_ = false;
    bool cancelButton_ = false;
    int32_t errNumber_ = 0;
};
