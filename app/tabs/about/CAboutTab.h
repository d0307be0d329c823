// SPDX-License-Identifier: GPL-3.0-or-later
// The "About" page: name and version from the executable's version block, the links and the donation button.
#pragma once

#include "framework/ui/CDialogBase.h"

#include <string>

/** The addresses of the page, set at build time; an empty one hides its link or button. */
struct AboutAddresses
{
    std::string homeUrl;
    std::string contactMail;
    std::string donateUrl; ///< "%s" is replaced by the currency code
};

/** The build's own addresses (TESSARIN_HOME_URL, TESSARIN_CONTACT_MAIL, TESSARIN_DONATE_URL). */
AboutAddresses BuildAboutAddresses();

/** True when the currency symbol is the euro sign alone. */
bool IsEuroCurrencySymbol(const char* symbol);
/** The locale's currency (localeconv) is the euro. */
bool IsEuroCurrency();
/** The donation page: the template with its "%s" replaced by "EUR" or "USD"; empty for an empty template. */
std::string BuildDonationUrl(const std::string& urlTemplate, bool euro);
/** Opens the donation page; false (after an error box owned by owner) when no browser could be started. */
bool OpenDonationPage(QWidget* owner, const AboutAddresses& addresses);

class CAboutTab : public CDialogBase
{
public:
    CAboutTab();

    /** The file whose version block gives the title (the running executable by default). */
    void SetVersionFile(const std::string& path) { m_versionFile = path; }
    void SetAddresses(const AboutAddresses& addresses) { m_addresses = addresses; }
    /** The links' rich text as the page shows it. */
    static std::string LinksMarkup(const AboutAddresses& addresses);

protected:
    bool OnInitDialog() override;
    void OnCommand(int id, int code) override;
    std::intptr_t OnNotify(int id, const tessarin::ui::NotifyHeader& header) override;

private:
    std::string m_versionFile;
    AboutAddresses m_addresses;
};
