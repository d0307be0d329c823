// SPDX-License-Identifier: GPL-3.0-or-later
// Qt delivers accessibility events (to an update handler too) only while the platform's accessibility is on, and
// the offscreen platform never turns it on. Qt's own tests switch it through the platform integration; these are
// the three members of that exported private interface that the switch calls.
#pragma once

class QPlatformAccessibility
{
public:
    void setActive(bool active);
};
class QPlatformIntegration
{
public:
    QPlatformAccessibility* accessibility() const;
};
class QGuiApplicationPrivate
{
public:
    static QPlatformIntegration* platform_integration;
};

namespace tessarin::test {

/** Turns the platform's accessibility on or off, as a screen reader's bridge does on a desktop. */
inline void SetAccessibilityActive(bool active)
{
    QGuiApplicationPrivate::platform_integration->accessibility()->setActive(active);
}

} // namespace tessarin::test
