#pragma once
// A loaded object with the names of the groups that hold it. A record whose
// group set is empty is unreferenced; its owner decides when to release it.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Client::Library {

template <typename T>
class CachedResource {
public:
    CachedResource(T _resource, const std::string& _group) : m_resource(std::move(_resource)) { AddGroup(_group); }
    virtual ~CachedResource() = default;

    const T& Resource() const { return m_resource; }
    T& Resource() { return m_resource; }

    void AddGroup(const std::string& _group) {
        if (!IsHaveGroup(_group)) m_groupNames.push_back(_group);
    }
    void RemoveGroup(const std::string& _group) {
        auto it = std::find(m_groupNames.begin(), m_groupNames.end(), _group);
        if (it != m_groupNames.end()) m_groupNames.erase(it);
    }
    bool IsReferenced() const { return !m_groupNames.empty(); }
    bool IsHaveGroup(const std::string& _groupName) const {
        return std::find(m_groupNames.begin(), m_groupNames.end(), _groupName) != m_groupNames.end();
    }
    // Holding groups in the order they were added.
    const std::vector<std::string>& GroupNames() const { return m_groupNames; }

protected:
    T m_resource;
    std::vector<std::string> m_groupNames;
};

} // namespace Client::Library
