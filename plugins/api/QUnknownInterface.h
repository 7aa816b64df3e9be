// The component base every plug-in object implements: interface lookup by id and reference
// counting. Objects handed out through it are destroyed only by their last release(); the
// interfaces have no virtual destructor, so a caller never deletes through them.
#pragma once

#include <QUuid>

// {1d8518cd-e8f5-4366-99e8-879fd7e482de}
inline constexpr QUuid IID_QUnknown { 0x1d8518cd, 0xe8f5, 0x4366, 0x99, 0xe8, 0x87, 0x9f, 0xd7, 0xe4, 0x82,
    0xde };

// Results of queryInterface.
enum QueryInterfaceStatus : long {
    QueryInterfaceSupported = 0,
    QueryInterfaceNotSupported = 1,
};

class QUnknownInterface {
public:
    // Sets *iface to null, then, when the object supports `id`, to the object with one more
    // reference counted. Returns QueryInterfaceSupported or QueryInterfaceNotSupported.
    virtual long queryInterface(const QUuid& id, QUnknownInterface** iface) = 0;
    // Counts one reference; returns the count as it was before.
    virtual unsigned long addRef() = 0;
    // Drops one reference; at 0 the object deletes itself. Returns the count after the drop.
    virtual unsigned long release() = 0;

protected:
    ~QUnknownInterface() = default;
};
