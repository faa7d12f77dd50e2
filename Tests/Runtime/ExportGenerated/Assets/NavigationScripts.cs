using System;
using System.Globalization;
using System.Runtime.InteropServices;
using System.Text;
using NerinEngine;

// Navigation from scripts: without a navigation mesh loaded the fallback answers, fresh paths, the link
// record, null path objects and the structs' sizes; with one, the corners of planned paths.
public static class NavigationScripts
{
    public static string WithoutMesh()
    {
        Checks c = new Checks();
        NavMeshHit hit;
        c.Add("raycast", NavMesh.Raycast(new Vector3(1, 0, 1), new Vector3(4, 0, 5), out hit, NavMesh.AllLayers));
        c.Add("raycastPosition", hit.position.x + "," + hit.position.z);
        c.Add("raycastDistance", hit.distance);
        c.Add("raycastHit", hit.hit);
        c.Add("sample", NavMesh.SamplePosition(new Vector3(1, 0, 1), out hit, 3, NavMesh.AllLayers));
        c.Add("samplePosition", float.IsPositiveInfinity(hit.position.x) && float.IsPositiveInfinity(hit.position.y));
        c.Add("sampleDistance", float.IsPositiveInfinity(hit.distance));
        c.Add("edge", NavMesh.FindClosestEdge(new Vector3(1, 0, 1), out hit, NavMesh.AllLayers));
        c.Add("edgeDistance", float.IsPositiveInfinity(hit.distance));
        NavMeshPath path = new NavMeshPath();
        c.Add("path", NavMesh.CalculatePath(new Vector3(1, 0, 1), new Vector3(4, 0, 5), NavMesh.AllLayers, path));
        c.Add("status", path.status);
        c.Add("corners", path.corners.Length);
        Vector3[] vertices;
        int[] indices;
        NavMesh.Triangulate(out vertices, out indices);
        c.Add("triangulation", vertices.Length + "," + indices.Length);
        c.Add("link", new OffMeshLinkData().offMeshLink == null);
        c.Add("linkValid", new OffMeshLinkData().valid);
        c.Add("hitSize", Marshal.SizeOf(typeof(NavMeshHit)));
        c.Add("linkDataSize", Marshal.SizeOf(typeof(OffMeshLinkData)));
        return c.ToString();
    }

    // The corners of the path between two points of the loaded mesh, "x,y,z" each, one a line.
    public static string PathCorners(float fromX, float fromZ, float toX, float toZ)
    {
        NavMeshPath path = new NavMeshPath();
        NavMesh.CalculatePath(new Vector3(fromX, 0, fromZ), new Vector3(toX, 0, toZ), NavMesh.AllLayers, path);
        StringBuilder text = new StringBuilder();
        foreach (Vector3 corner in path.corners)
            text.Append(corner.x.ToString("R", CultureInfo.InvariantCulture)).Append(',')
                .Append(corner.y.ToString("R", CultureInfo.InvariantCulture)).Append(',')
                .Append(corner.z.ToString("R", CultureInfo.InvariantCulture)).Append('\n');
        return text.ToString();
    }

    public static string AgentWithNullPath()
    {
        GameObject go = new GameObject("agent");
        NavMeshAgent agent = go.AddComponent<NavMeshAgent>();
        Checks c = new Checks();
        try { agent.SetPath(null); c.Add("setPath", "no exception"); }
        catch (NullReferenceException e) { c.Add("setPath", e.Message); }
        c.Add("pathEnd", agent.pathEndPosition == go.transform.position);
        c.Add("linkData", agent.currentOffMeshLinkData.valid);
        c.Add("remaining", float.IsPositiveInfinity(agent.remainingDistance));
        c.Add("radius", agent.radius);
        NerinEngine.Object.DestroyImmediate(go);
        return c.ToString();
    }
}
