using System;
using System.Runtime.CompilerServices;

namespace NerinEngine
{
    // Mounting a bundle from bytes in memory, in the background; the bundle is null until the request is
    // done, and stays null when the bytes could not be mounted.
    public sealed class AssetBundleCreateRequest : AsyncOperation
    {
        public extern AssetBundle assetBundle { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Before the request is done: mount without testing that the bundle fits this player.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DisableCompatibilityChecks();
    }

    // The background load of one asset of a bundle. The engine fills the fields, in this order, behind
    // the operation's own.
    public sealed class AssetBundleRequest : AsyncOperation
    {
        internal AssetBundle m_AssetBundle;
        internal string m_Path;
        internal Type m_Type;

        public Object asset { get { return m_AssetBundle.Load(m_Path, m_Type); } }
    }

    public sealed class AssetBundle : Object
    {
        // Null bytes give null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundleCreateRequest CreateFromMemory(byte[] binary);

        // An uncompressed bundle file, mounted at once; null when it cannot be.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle CreateFromFile(string path);

        public extern Object mainAsset { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Paths are matched without regard to the case of the letters A to Z.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Contains(string name);

        public Object Load(string name) { return Load(name, typeof(Object)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object Load(string name, Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AssetBundleRequest LoadAsync(string name, Type type);

        public Object[] LoadAll() { return LoadAll(typeof(Object)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object[] LoadAll(Type type);

        // Unloads the bundle's files; with unloadAllLoadedObjects also destroys what was loaded from them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload(bool unloadAllLoadedObjects);
    }
}
