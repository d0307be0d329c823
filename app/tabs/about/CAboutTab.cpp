// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/about/CAboutTab.h"

#include "framework/CFileVersionInfo.h"
#include "platform/sys/SystemPaths.h"
#include "platform/ui/Shell.h"
#include "resources/ResourceIds.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

#include <clocale>
#include <cstring>

using namespace tessarin::ui;

namespace {

// Plain text inside the links' markup.
std::string Escape(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

} // namespace

AboutAddresses BuildAboutAddresses()
{
    return AboutAddresses{TESSARIN_HOME_URL, TESSARIN_CONTACT_MAIL, TESSARIN_DONATE_URL};
}

bool IsEuroCurrencySymbol(const char* symbol)
{
    // The bytes are the euro sign, U+20AC, in UTF-8, and the whole string has to match. Null, a
    // symbol with extra characters, or the sign in another encoding all give false.
    return symbol && std::strcmp(symbol, "\xE2\x82\xAC") == 0;
}

bool IsEuroCurrency()
{
    // localeconv returns storage that a later localeconv or setlocale call may overwrite, so the
    // symbol is compared at once and the pointer is not kept. In the plain "C" locale the symbol
    // is empty, which leads to "USD".
    const std::lconv* conventions = std::localeconv();
    return conventions && IsEuroCurrencySymbol(conventions->currency_symbol);
}

std::string BuildDonationUrl(const std::string& urlTemplate, bool euro)
{
    std::string url = urlTemplate;
    const size_t at = url.find("%s");
    // Only the first "%s" is replaced, and 2 is its length: "pay?c=%s" becomes "pay?c=EUR" for the
    // euro. A template without it comes back unchanged.
    if (at != std::string::npos)
        url.replace(at, 2, euro ? "EUR" : "USD");
    return url;
}

bool OpenDonationPage(QWidget* owner, const AboutAddresses& addresses)
{
    const std::string url = BuildDonationUrl(addresses.donateUrl, IsEuroCurrency());
    // An empty template returns false without an error box, unlike a failed start of the browser
    // below.
    if (url.empty())
        return false;
    if (OpenWithDefaultProgram(url))
        return true;
    ShowErrorMessage(owner, "Error Opening default browser.\nYou can make a donation going to " + addresses.homeUrl);
    return false;
}

// Both values are defaults. OnInitDialog builds the page from them once, so SetVersionFile and
// SetAddresses must be called before it to change what is shown.
CAboutTab::CAboutTab() : m_versionFile(tessarin::sys::GetExecutablePath()), m_addresses(BuildAboutAddresses()) {}

std::string CAboutTab::LinksMarkup(const AboutAddresses& addresses)
{
    std::string markup;
    // The link targets are ids, not addresses: OnNotify compares them and then picks the real
    // address, so an id has to change in both places.
    if (!addresses.homeUrl.empty())
        markup += "For more information, see the <a href=\"IdHomePage\">project homepage</a><br>";
    markup += "Tessarin, a cryptographic toolbox for files and short inputs";
    if (!addresses.contactMail.empty())
        markup += "<br><a href=\"IdMailto\">" + Escape(addresses.contactMail) + "</a>";
    return markup;
}

bool CAboutTab::OnInitDialog()
{
    std::string title;
    CFileVersionInfo version;
    // If the version block can't be read, title stays empty and the label is cleared with it.
    if (version.Read(m_versionFile)) {
        std::string shortVersion;
        ShortenVersionText(260, version.ProductVersion(), shortVersion);
        title = version.ProductName() + " v" + shortVersion;
    }
    if (auto* label = GetDlgItemAs<QLabel>(IDC_ABOUT_TITLE)) {
        QFont font = label->font();
        font.setPixelSize(18);
        font.setBold(true);
        label->setFont(font);
        label->setText(QString::fromStdString(title));
    }

    QFont text = GetWindow() ? GetWindow()->font() : QFont();
    text.setPixelSize(16);
    text.setBold(false);
    if (auto* links = GetDlgItemAs<QLabel>(IDC_ABOUT_LINKS)) {
        links->setFont(text);
        links->setWordWrap(true);
        links->setText(QString::fromStdString(LinksMarkup(m_addresses)));
    }
    if (QWidget* label = GetDlgItem(IDC_ABOUT_DONATE_LABEL))
        label->setFont(text);

    SetButtonIcon(IDC_ABOUT_DONATE, IDI_DONATE, 16, 16);
    const bool donate = !m_addresses.donateUrl.empty();
    ShowDlgItem(IDC_ABOUT_DONATE, donate);
    ShowDlgItem(IDC_ABOUT_DONATE_LABEL, donate);
    return true;
}

void CAboutTab::OnCommand(int id, int code)
{
    if (id == IDC_ABOUT_DONATE && code == BN_CLICKED) {
        OpenDonationPage(GetWindow(), m_addresses);
        return;
    }
    CDialogBase::OnCommand(id, code);
}

std::intptr_t CAboutTab::OnNotify(int id, const NotifyHeader& header)
{
    if (id != IDC_ABOUT_LINKS || header.code != kLinkClick)
        return 0;
    // static_cast checks nothing at run time, so the test for kLinkClick has to come before it.
    const auto& link = static_cast<const LinkNotify&>(header);
    // A link other than "IdHomePage" is taken as the mail link. This holds while LinksMarkup makes
    // just these two, so a third link needs its own branch.
    if (link.url == "IdHomePage")
        OpenWithDefaultProgram(m_addresses.homeUrl);
    else
        OpenWithDefaultProgram("mailto:" + m_addresses.contactMail);
    return 1;
}
