#include "kgiFileWrites.h"

#include "kgiCharacterServices.h"
#include "kgiLangKeys.h"
#include "kgiNarrowString.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool kgiWriteAside(platform::ReplaceFile& file, const std::string& path, const std::string& text, int& error)
{
    if (!file.open(path)) {
        error = file.lastError();
        return false;
    }
    errno = 0;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) {
        error = errno ? errno : EIO;
        file.abandon();
        return false;
    }
    if (!file.finish()) {
        error = file.lastError();
        return false;
    }
    return true;
}

bool kgiReplaceFileWith(const std::string& path, const std::string& text)
{
    platform::ReplaceFile out;
    int error = 0;
    if (!kgiWriteAside(out, path, text, error) || !out.commit()) {
        kgiTellNotWritten(path, error ? error : out.lastError());
        return false;
    }
    return true;
}

std::string kgiFileReason(const std::string& path, int error)
{
    std::string reason = std::strerror(error ? error : EIO);
    // A link is read and written through to the file it leads to: where
    // that is explains a reason that the link's own folder does not.
    const std::string leadsTo = platform::linkContent(path);
    if (!leadsTo.empty())
        reason += ": the link leads to " + kgiNarrowString::toNarrowText(FX::FXString(leadsTo.c_str()));
    return reason;
}

void kgiTellNotWritten(const std::string& path, int error)
{
    kgiCharacterServices& services = kgiCharacterServices::current();
    // The path is shown in the box's code page; the file keeps its bytes.
    const std::string shown = kgiNarrowString::toNarrowText(FX::FXString(path.c_str()));
    services.showMessage("Error", services.text(kgiLangKey::Er_File_Write) + "\n" + shown + "\n(" +
                                      kgiFileReason(path, error) + ")");
}
