// SPDX-License-Identifier: GPL-3.0-or-later
// The "Elliptic" page: ECIES, ECDSA, ECGDSA and ECNR on a named curve of either field, and ed25519. It adds
// the algorithm, field and curve lists to the key pages' shared behaviour; the lists choose the engine calls,
// the names and the key-file tag of every command.
#pragma once

#include "app/tabs/keys/CPublicKeyPage.h"
#include "app/tabs/keys/EcSelection.h"

#include <memory>
#include <string>

class CEllipticTab : public CPublicKeyPage
{
public:
    explicit CEllipticTab(ITabHost* host);
    ~CEllipticTab() override;

    void OnInputTypeChanged(InputType type) override;

    /** The page's lists as they are now (GUI thread). */
    EcSelection GetSelection() const;
    bool IsPemSupportedForSelection() const { return GetSelection().IsPemSupported(); }
    std::string BuildKeyFileTag() const { return GetSelection().BuildKeyFileTag(); }
    /** The engine calls and names of a selection, as every command binds them. */
    static PublicKeyProfile Profile(const EcSelection& selection);

protected:
    bool OnInitDialog() override;
    bool OnClose() override;
    void OnCommand(int id, int code) override;
    void Layout() override;
    void SetControlsEnabled(bool enable, bool cancelAllowed) override;
    void OnSelectionChanged(QComboBox* combo, int index, std::intptr_t itemData) override;
    bool BindProfile(int commandId, PublicKeyProfile& profile) override;

private:
    void OnAlgorithmChanged(int index);
    void OnFieldChanged(int index);
    /** The controls that follow the algorithm's capabilities and the input type; nothing for a null row. */
    void UpdateOperationControls(const EcAlgorithmCapsRow* row);

    std::unique_ptr<CComboBoxControl> m_algorithmList;
    std::unique_ptr<CComboBoxControl> m_fieldList;
    std::unique_ptr<CComboBoxControl> m_curveList;
};
