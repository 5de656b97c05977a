// The tree view with an image list: a QTreeWidget whose nodes are reached by
// unique text keys and by their index in the order they were added (from 1),
// each node showing one image of the list. The results window keeps its
// experiments, modules, fields and layers in one.
#pragma once

#include <QIcon>
#include <QTreeWidget>

#include <map>
#include <vector>

namespace kelvo::qt {

class TreeView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TreeView(QWidget* parent = nullptr);

  // Adds an image to the list; its index is the list's size (from 1).
  int AddImage(const QString& key, const QIcon& icon);
  int ImageCount() const { return static_cast<int>(images_.size()); }
  // The index of the image with that key, 0 when there is none.
  int ImageIndex(const QString& key) const;

  // Adds a node as the last child of the node keyed parentKey (a root node
  // when parentKey is empty) and returns it. key may be empty (a node without
  // key); image 0 shows no image. Throws std::invalid_argument when key is
  // already a node's key, the parent key is unknown or the image is not in
  // the list; the tree is then unchanged.
  QTreeWidgetItem* AddNode(const QString& parentKey, const QString& key, const QString& text,
                           int image = 0);

  int NodeCount() const { return static_cast<int>(order_.size()); }
  // The node with that index (from 1, in the order of adding; removing a node
  // moves the later ones down), nullptr when out of range.
  QTreeWidgetItem* Node(int index) const;
  // The node with that key, nullptr when none.
  QTreeWidgetItem* NodeByKey(const QString& key) const;
  int IndexOf(const QTreeWidgetItem* node) const;  // 0 when not a node here

  QString KeyOf(const QTreeWidgetItem* node) const;
  // Gives the node a new key (empty removes it); throws std::invalid_argument
  // when another node has it.
  void SetKey(QTreeWidgetItem* node, const QString& key);

  int ImageOf(const QTreeWidgetItem* node) const;
  // Shows image (0: none); throws std::invalid_argument when not in the list.
  void SetImage(QTreeWidgetItem* node, int image);

  // Removes the node and everything under it.
  void RemoveNode(QTreeWidgetItem* node);
  void ClearNodes();

 signals:
  // A node was clicked.
  void NodeClick(QTreeWidgetItem* node);

 private:
  void CheckImage(int image) const;
  void Forget(QTreeWidgetItem* node);

  std::vector<std::pair<QString, QIcon>> images_;
  std::vector<QTreeWidgetItem*> order_;
  std::map<QString, QTreeWidgetItem*> keys_;
};

}  // namespace kelvo::qt
