using System.Runtime.CompilerServices;

namespace NerinEngine
{
    public partial class Behaviour
    {
        // An enabled behaviour is updated; switching it joins or leaves the update lists at once.
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
